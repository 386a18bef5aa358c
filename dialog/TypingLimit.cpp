#include "TypingLimit.h"

#include <QLineEdit>

#include <algorithm>

TTypingLimit::TTypingLimit(int maximumLength, QLineEdit* edit)
    : QValidator(edit), FEdit(edit), FMaximumLength(maximumLength), FLengthBeforeEdit(edit->text().size())
{
    // Validation sees the edited text only, so the length before the edit is kept here.
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { FLengthBeforeEdit = text.size(); });
}

QValidator::State TTypingLimit::validate(QString& input, int&) const
{
    // setText() resets the modified flag before validating: a text set by the
    // program is always accepted.
    if (!FEdit->isModified())
        return Acceptable;
    return input.size() <= std::max<qsizetype>(FMaximumLength, FLengthBeforeEdit) ? Acceptable : Invalid;
}
