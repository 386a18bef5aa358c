/*
 * Reads the program's first argument and can overwrite a value inside it, in the process's own
 * memory.
 */
#include "ProcessArguments.h"

#include <QByteArray>

#include <cstring>

namespace {

// The token ends at a space rather than a NUL, hence the explicit length. Only the token is
// folded, so the keyword must be given in lower case.
bool equalsIgnoringAsciiCase(const char* token, std::size_t length, const char* keyword)
{
    if (std::strlen(keyword) != length)
        return false;
    for (std::size_t index = 0; index < length; ++index) {
        char character = token[index];
        if (character >= 'A' && character <= 'Z')
            character = static_cast<char>(character - 'A' + 'a');
        if (character != keyword[index])
            return false;
    }
    return true;
}

} // namespace

QString TProcessArguments::first() const
{
    return FArgc > 1 ? QString::fromLocal8Bit(FArgv[1]) : QString();
}

void TProcessArguments::concealValueOf(const char* keyword, const QString& value)
{
    const QByteArray bytes = value.toLocal8Bit();
    // An empty value leaves nothing to overwrite.
    if (FArgc < 2 || bytes.isEmpty())
        return;
    // Tokens are separated by single spaces, as the command line is parsed.
    char* afterKeyword = nullptr;
    for (char* token = FArgv[1];;) {
        char* end = std::strchr(token, ' ');
        const std::size_t length = end ? static_cast<std::size_t>(end - token) : std::strlen(token);
        // The loop runs on after a match, so the last occurrence of the keyword counts.
        if (equalsIgnoringAsciiCase(token, length, keyword))
            afterKeyword = token + length;
        if (!end)
            break;
        token = end + 1;
    }
    if (!afterKeyword)
        return;
    // The search starts past the keyword, and as many x's as the value has bytes keep the
    // argument's length: "DBpassword abc" becomes "DBpassword xxx".
    if (char* found = std::strstr(afterKeyword, bytes.constData()))
        std::memset(found, 'x', static_cast<std::size_t>(bytes.size()));
}
