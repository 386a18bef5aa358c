#include "ClientText.h"

#include "CodePage.h"

// The client reads the attach's strings in the ANSI code page.
namespace ibx::ClientText {

QString encodingName()
{
    return QStringLiteral("tabella codici %1").arg(CodePage::number());
}

QString unrepresentableCharacters(const QString& text)
{
    return CodePage::unrepresentableCharacters(text);
}

QByteArray encode(const QString& text)
{
    return CodePage::encode(text);
}

} // namespace ibx::ClientText
