#include "TypingLimit.h"

#include <QLineEdit>

#include <algorithm>

namespace {

// How much of `before` an edit that turned it into `after` left in place: the part
// before the edit and the part after it.
qsizetype KeptLength(const QString& before, const QString& after)
{
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype kept = 0;
    while (kept < shorter && before[kept] == after[kept])
        ++kept;
    for (qsizetype fromEnd = 1; kept < shorter && before[before.size() - fromEnd] == after[after.size() - fromEnd];
         ++fromEnd)
        ++kept;
    return kept;
}

} // namespace

TTypingLimit::TTypingLimit(int maximumLength, QLineEdit* edit)
    : QValidator(edit), FEdit(edit), FMaximumLength(maximumLength), FAllowance(edit->text().size()), FText(edit->text())
{
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        FText = text;
        if (!FEdit->isModified())
            FAllowance = text.size();
        else if (text.size() <= FMaximumLength)
            FAllowance = 0;
    });
}

QValidator::State TTypingLimit::validate(QString& input, int& position) const
{
    // setText() resets the modified flag before validating: a text set by the
    // program is always accepted.
    if (!FEdit->isModified())
        return Acceptable;
    const bool editsTheStoredText = KeptLength(FText, input) > FMaximumLength;
    const qsizetype limit = editsTheStoredText ? std::max<qsizetype>(FMaximumLength, FAllowance) : FMaximumLength;
    const qsizetype excess = input.size() - limit;
    if (excess <= 0)
        return Acceptable;
    // What the operator just typed, pasted or dropped ends at the cursor: its end is
    // cut, so the part that fits stays, and a character typed at the limit goes.
    if (excess > position)
        return Invalid;
    qsizetype cutFrom = position - excess;
    // Half a surrogate pair is no character: the whole pair goes.
    if (cutFrom > 0 && input[cutFrom].isLowSurrogate() && input[cutFrom - 1].isHighSurrogate())
        --cutFrom;
    input.remove(cutFrom, position - cutFrom);
    position = static_cast<int>(cutFrom);
    // Nothing of it fits: refused, so that the edit keeps its undo history.
    return input == FText ? Invalid : Acceptable;
}
