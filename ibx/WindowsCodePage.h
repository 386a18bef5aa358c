#pragma once

#include <QByteArray>
#include <QString>

// Conversion between text and the bytes of a Windows code page, by Windows' own
// tables (MultiByteToWideChar, WideCharToMultiByte); Windows only. Exact: a
// character the code page has no byte sequence of its own for is refused, never
// written as the default character or as a look-alike ("best fit"). Single-byte,
// double-byte (932, 936, 949, 950) and UTF-8 (65001) code pages alike.
namespace ibx::WindowsCodePage {

QString decode(unsigned codePage, const QByteArray& bytes);

// The characters of the text that the code page cannot represent, each once, in
// order of appearance; empty when the whole text can be encoded.
QString unrepresentableCharacters(unsigned codePage, const QString& text);

// Throws EIBError naming the code page and the characters when some cannot be
// represented.
QByteArray encode(unsigned codePage, const QString& text);

} // namespace ibx::WindowsCodePage
