#pragma once

#include <QByteArray>
#include <QString>

// The single-byte code page in which texts cross to the database (the connection
// has character set NONE). Every byte decodes to one character and encodes back to
// the same byte, the five bytes the code page leaves undefined included (they map
// to the C1 control characters of the same value, as Windows does).
namespace ibx::Windows1252 {

QString decode(const QByteArray& bytes);

// The characters of the text that the code page cannot represent, each once, in
// order of appearance; empty when the whole text can be encoded.
QString unrepresentableCharacters(const QString& text);

// Throws EIBError naming the characters when some cannot be represented.
QByteArray encode(const QString& text);

} // namespace ibx::Windows1252
