#include "TypingLimit.h"

#include <QLineEdit>

#include <algorithm>

namespace {

qsizetype CommonStartLength(const QString& before, const QString& after)
{
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype kept = 0;
    while (kept < shorter && before[kept] == after[kept])
        ++kept;
    return kept;
}

// How much of `before` an edit that turned it into `after` left in place: the part
// before the edit and the part after it.
qsizetype KeptLength(const QString& before, const QString& after)
{
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype kept = CommonStartLength(before, after);
    for (qsizetype fromEnd = 1; kept < shorter && before[before.size() - fromEnd] == after[after.size() - fromEnd];
         ++fromEnd)
        ++kept;
    return kept;
}

// Cuts what was inserted from `insertedFrom` up to the cursor at its first line break;
// false when it holds none.
bool CutAtLineBreak(QString& input, int& position, qsizetype insertedFrom)
{
    for (qsizetype index = insertedFrom; index < position; ++index)
        if (input[index] == u'\r' || input[index] == u'\n') {
            input.remove(index, position - index);
            position = static_cast<int>(index);
            return true;
        }
    return false;
}

} // namespace

TTypingLimit::TTypingLimit(int maximumLength, QLineEdit* edit)
    : QValidator(edit), FEdit(edit), FMaximumLength(maximumLength), FAllowance(edit->text().size()),
      FText(edit->text()), FInsertionPoint(edit->cursorPosition())
{
    // Both are told after the edit has been validated, so they describe the state before the next one.
    const auto noteInsertionPoint = [this] {
        FInsertionPoint = FEdit->hasSelectedText() ? FEdit->selectionStart() : FEdit->cursorPosition();
    };
    connect(edit, &QLineEdit::cursorPositionChanged, this, noteInsertionPoint);
    connect(edit, &QLineEdit::selectionChanged, this, noteInsertionPoint);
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
    // What the operator just inserted ends at the cursor and starts where the edit
    // began, within the part of the text before it that the edit left in place.
    const bool cut = CutAtLineBreak(input, position,
                                    std::min({FInsertionPoint, CommonStartLength(FText, input), qsizetype(position)}));
    const bool editsTheStoredText = KeptLength(FText, input) > FMaximumLength;
    const qsizetype limit = editsTheStoredText ? std::max<qsizetype>(FMaximumLength, FAllowance) : FMaximumLength;
    const qsizetype excess = input.size() - limit;
    // A paste of nothing but a line break inserts nothing: refused, as below.
    if (excess <= 0)
        return cut && input == FText ? Invalid : Acceptable;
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
