#include "CommandLine.h"

#include "common/Exception.h"

#include <QStringList>

namespace {

const QString UsageMessage =
    QStringLiteral("Parametri mancanti.\r\n"
                   "Utilizzo:\r\n"
                   "  Corvella.exe \"Codice_utente 1 DBServer <ip> DBalias <alias> DBuser <utente> DBpassword <pwd>\"");

const QString PasswordKeyword = QStringLiteral("dbpassword");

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

bool isBlank(QChar character)
{
    return character.unicode() < 33;
}

// The tokens that follow a keyword, up to the next keyword or the end.
class TValueTokens {
public:
    void clear() { FTokens.clear(); }
    void append(const TArgumentToken& token) { FTokens.append(token); }

    // The tokens joined by single spaces, as they stand in the argument, without the
    // blanks and control characters (codes below 33) at either end. Empty tokens at
    // the start only add spaces there, which the trimming drops again.
    QString text() const
    {
        const QString joined = joinedText();
        const qsizetype first = leadingBlanks(joined);
        return joined.sliced(first, joined.size() - first - trailingBlanks(joined, first));
    }

    // Where text() lies in the argument. A blank or control character is one code unit
    // in every encoding an argument arrives in, so the trimmed characters count as
    // code units too.
    TArgumentSpan span() const
    {
        const QString joined = joinedText();
        const qsizetype first = leadingBlanks(joined);
        const qsizetype last = trailingBlanks(joined, first);
        const TArgumentSpan& begin = FTokens.first().span;
        const TArgumentSpan& end = FTokens.last().span;
        return {begin.offset + first, end.offset + end.length - begin.offset - first - last};
    }

private:
    QString joinedText() const
    {
        QStringList texts;
        for (const TArgumentToken& token : FTokens)
            texts << token.text;
        return texts.join(u' ');
    }

    static qsizetype leadingBlanks(const QString& text)
    {
        qsizetype count = 0;
        while (count < text.size() && isBlank(text[count]))
            ++count;
        return count;
    }

    static qsizetype trailingBlanks(const QString& text, qsizetype leading)
    {
        qsizetype count = 0;
        while (count < text.size() - leading && isBlank(text[text.size() - 1 - count]))
            ++count;
        return count;
    }

    QList<TArgumentToken> FTokens;
};

} // namespace

TCommandLine ReadCommandLine(const QList<TArgumentToken>& tokens)
{
    if (tokens.isEmpty())
        throw Exception(UsageMessage);

    TCommandLine commandLine;
    QString key;
    TValueTokens value;
    const auto store = [&] {
        const QString text = value.text();
        commandLine.params.setValue(key, text);
        if (key == PasswordKeyword && !text.isEmpty())
            commandLine.passwords.append(value.span());
    };
    for (const TArgumentToken& token : tokens) {
        const QString lowered = asciiLower(token.text);
        if (isKeyword(lowered)) {
            if (!key.isEmpty())
                store();
            key = lowered;
            value.clear();
        } else {
            value.append(token);
        }
    }
    if (!key.isEmpty())
        store();
    return commandLine;
}

TCommandLine ReadProcessCommandLine(TProcessArguments& arguments)
{
    TCommandLine commandLine = ReadCommandLine(arguments.firstTokens());
    for (const TArgumentSpan& password : commandLine.passwords)
        arguments.conceal(password);
    return commandLine;
}

void RequireEveryParameter(const TParameterList& params)
{
    QStringList missing;
    for (const char* keyword : CommandLineKeywords)
        if (params.indexOfName(QLatin1String(keyword)) < 0)
            missing << QLatin1String(keyword);
    if (!missing.isEmpty())
        throw Exception(QStringLiteral("Parametri mancanti: %1").arg(missing.join(QStringLiteral(", "))));
}

TParameterList ParseCommandLineArgument(const QString& argument)
{
    TCommandLine commandLine = ReadCommandLine(TokensOf(argument));
    RequireEveryParameter(commandLine.params);
    return std::move(commandLine.params);
}

qint32 UserCodeOf(const TParameterList& params)
{
    bool isNumber = false;
    const qint32 code = params.value(QStringLiteral("codice_utente")).toInt(&isNumber);
    return isNumber ? code : 0;
}
