// ParseCommandLineArgument on any text: it either refuses with the program's own
// Exception, naming missing keywords in their listed order, or returns the five
// keywords, each once, with a non-empty value cut from the argument and trimmed of
// blanks and control characters; the password's span covers the password exactly.

#include "Invariant.h"

#include "commandline/CommandLine.h"
#include "common/Exception.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace {

const QString UsagePrefix = QStringLiteral("Parametri mancanti.\r\nUtilizzo:\r\n");
const QString MissingPrefix = QStringLiteral("Parametri mancanti: ");

QStringList keywords()
{
    QStringList names;
    for (const char* keyword : CommandLineKeywords)
        names << QLatin1String(keyword);
    return names;
}

void checkRefusal(const QString& argument, const QString& message)
{
    if (argument.isEmpty()) {
        require(message.startsWith(UsagePrefix), "an empty argument gets the usage text");
        return;
    }
    require(message.startsWith(MissingPrefix), "a refusal lists the missing keywords");
    const QStringList missing = message.sliced(MissingPrefix.size()).split(QStringLiteral(", "));
    const QStringList all = keywords();
    qsizetype previous = -1;
    for (const QString& name : missing) {
        const qsizetype position = all.indexOf(name);
        require(position > previous, "missing keywords are keywords, each once, in their order");
        previous = position;
    }
}

void checkParameters(const QString& argument, const TParameterList& params)
{
    require(!argument.isEmpty(), "the empty argument is refused");
    require(params.entries().size() == 5, "exactly five entries");
    for (const QString& name : keywords()) {
        const qsizetype index = params.indexOfName(name);
        require(index >= 0, "every keyword has an entry");
        require(params.entries()[index].startsWith(name + u'='), "entries are lower-case keyword=value");
        const QString value = params.value(name);
        require(!value.isEmpty(), "values are not empty");
        require(value.front().unicode() > 32 && value.back().unicode() > 32,
                "no blank or control character at either end of a value");
        require(argument.contains(value), "a value is cut from the argument");
    }
    UserCodeOf(params); // any value, no failure
}

// The span that is overwritten to hide the password holds exactly the password.
void checkPasswordSpan(const QString& argument, const TParameterList& params)
{
    const TCommandLine commandLine = ReadCommandLine(TokensOf(argument));
    const QString password = params.value(QStringLiteral("dbpassword"));
    require(!commandLine.passwords.isEmpty(), "a password has a span");
    const TArgumentSpan& inUse = commandLine.passwords.last();
    require(argument.mid(inUse.offset, inUse.length) == password, "the last password's span holds the password");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString argument = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const TParameterList params = ParseCommandLineArgument(argument);
        checkParameters(argument, params);
        checkPasswordSpan(argument, params);
    } catch (const Exception& refusal) {
        checkRefusal(argument, FailureMessage(refusal));
    }
    return 0;
}
