// The code page on a platform other than Windows, which has none: Windows-1252, the
// one the installations Corvella serves write TABX in.

#include "CodePage.h"

#include "Windows1252.h"

namespace ibx::CodePage {

unsigned number()
{
    return 1252;
}

QString decode(const QByteArray& bytes)
{
    return Windows1252::decode(bytes);
}

QString unrepresentableCharacters(const QString& text)
{
    return Windows1252::unrepresentableCharacters(text);
}

QByteArray encode(const QString& text)
{
    return Windows1252::encode(text);
}

} // namespace ibx::CodePage
