/*
 * Scans the line once, skipping separators and then gathering one argument per round, with each
 * kept character's index beside it. For a "b c" the second entry is b c, with positions 3, 4 and
 * 5.
 */
#include "WindowsCommandLineSplitter.h"

namespace {

bool isSeparator(QChar character)
{
    return character.unicode() >= 1 && character.unicode() <= 32;
}

} // namespace

QList<TSplitArgument> SplitCommandLine(QStringView line)
{
    QList<TSplitArgument> arguments;
    qsizetype index = 0;
    while (true) {
        while (index < line.size() && isSeparator(line[index]))
            ++index;
        if (index == line.size())
            return arguments;

        TSplitArgument argument;
        bool quoting = false;
        qsizetype quotes = 0;
        for (; index < line.size(); ++index) {
            const QChar character = line[index];
            if (character == u'"') {
                quoting = !quoting;
                ++quotes;
            } else if (!quoting && isSeparator(character)) {
                break;
            } else {
                argument.text += character;
                argument.positions.append(index);
            }
        }
        // A bare "" counts 2 and is dropped; a lone quote at the line's end counts 1 and gives an
        // empty argument.
        const bool onlyPairsOfQuotes = argument.text.isEmpty() && quotes % 2 == 0;
        if (!onlyPairsOfQuotes)
            arguments.append(std::move(argument));
    }
}
