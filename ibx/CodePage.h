#pragma once

#include <QByteArray>
#include <QString>

// The code page in which texts cross to the database, both ways: the database name,
// the user name and the password, statement texts, parameter values and the values
// read back (the connection has character set NONE). A character the code page cannot
// represent is refused, never replaced.
//
// On Windows it is the system's ANSI code page as it was when the program started
// (GetACP), what every other program of the installation reads and writes TABX in;
// elsewhere, a platform that has none, it is Windows-1252. Each platform has its own
// source file, chosen by CMake: CodePageWindows.cpp, CodePagePosix.cpp.
namespace ibx::CodePage {

// The code page's Windows number: 1252, 1250, 932, 65001...
unsigned number();

QString decode(const QByteArray& bytes);

// The characters of the text that the code page cannot represent, each once, in
// order of appearance; empty when the whole text can be encoded.
QString unrepresentableCharacters(const QString& text);

// Throws ibx::EIBError naming the code page and the characters when some cannot be
// represented.
QByteArray encode(const QString& text);

} // namespace ibx::CodePage
