/*
 * Turns the host's single argument into keyword and value pairs, and reads the user code out of
 * them. The argument is split at spaces: a token that matches a keyword stores the pair before it
 * and opens the next, while other tokens build up the current value. An empty argument or an
 * absent keyword ends in an Exception, so a caller that gets a list back can count on finding
 * every keyword in it.
 */
#include "CommandLine.h"

#include "Exception.h"

namespace {

const QString UsageMessage =
    QStringLiteral("Parametri mancanti.\r\n"
                   "Utilizzo:\r\n"
                   "  Corvella.exe \"Codice_utente 1 DBServer <ip> DBalias <alias> DBuser <utente> DBpassword <pwd>\"");

// Only A to Z are folded, so a token with other letters never turns into a keyword.
QString asciiLower(const QString& token)
{
    QString lowered = token;
    for (QChar& character : lowered)
        if (character >= u'A' && character <= u'Z')
            character = QChar(character.unicode() + ('a' - 'A'));
    return lowered;
}

bool isKeyword(const QString& lowered)
{
    for (const char* keyword : CommandLineKeywords)
        if (lowered == QLatin1String(keyword))
            return true;
    return false;
}

// Blanks and control characters (codes below 33) leave both ends of a value.
QString trimControls(const QString& value)
{
    qsizetype first = 0;
    qsizetype last = value.size();
    while (first < last && value[first].unicode() < 33)
        ++first;
    while (last > first && value[last - 1].unicode() < 33)
        --last;
    return value.sliced(first, last - first);
}

} // namespace

TParameterList ParseCommandLineArgument(const QString& argument)
{
    if (argument.isEmpty())
        throw Exception(UsageMessage);

    TParameterList params;
    QString key;
    QString value;
    const auto store = [&] { params.setValue(key, trimControls(value)); };
    for (const QString& token : argument.split(u' ')) {
        const QString lowered = asciiLower(token);
        if (isKeyword(lowered)) {
            if (!key.isEmpty())
                store();
            key = lowered;
            value.clear();
        } else {
            // Values may hold spaces: "My  Db" splits into "My", an empty token and "Db", and
            // joining them restores both spaces. Text ahead of the first keyword is dropped when
            // that keyword clears the value.
            if (!value.isEmpty())
                value += u' ';
            value += token;
        }
    }
    if (!key.isEmpty())
        store();

    QStringList missing;
    for (const char* keyword : CommandLineKeywords)
        if (params.indexOfName(QLatin1String(keyword)) < 0)
            missing << QLatin1String(keyword);
    if (!missing.isEmpty())
        throw Exception(QStringLiteral("Parametri mancanti: %1").arg(missing.join(QStringLiteral(", "))));
    return params;
}

qint32 UserCodeOf(const TParameterList& params)
{
    bool isNumber = false;
    // Text that is no number, or one beyond 32 bits, leaves isNumber false; the caller cannot tell
    // that 0 from a typed 0.
    const qint32 code = params.value(QStringLiteral("codice_utente")).toInt(&isNumber);
    return isNumber ? code : 0;
}
