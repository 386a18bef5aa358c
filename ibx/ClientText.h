#pragma once

#include <QByteArray>
#include <QString>

// The encoding in which the client library reads the database name, the user name
// and the password of an attach: on Windows the ANSI code page (CodePage.h), on Linux
// the encoding of the process's locale (LC_CTYPE), which the client converts from.
// Each platform has its own source file: ClientTextWindows.cpp, ClientTextPosix.cpp.
namespace ibx::ClientText {

// The encoding as a refusal names it, after "nella": "tabella codici 1252",
// "codifica UTF-8 della sessione".
QString encodingName();

// The characters of the text the encoding cannot represent, each once, in order of
// appearance; empty when the whole text can be encoded.
QString unrepresentableCharacters(const QString& text);

// The text's bytes; the caller has made sure that every character can be encoded.
QByteArray encode(const QString& text);

} // namespace ibx::ClientText
