#include "TypingLimit.h"

#include <QLineEdit>

#include <algorithm>

TTypingLimit::TTypingLimit(int maximumLength, QLineEdit* edit)
    : QValidator(edit), FEdit(edit), FMaximumLength(maximumLength), FProgramTextLength(edit->text().size())
{
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!FEdit->isModified())
            FProgramTextLength = text.size();
    });
}

QValidator::State TTypingLimit::validate(QString& input, int&) const
{
    // setText() resets the modified flag before validating: a text set by the
    // program is always accepted.
    if (!FEdit->isModified())
        return Acceptable;
    return input.size() <= std::max<qsizetype>(FMaximumLength, FProgramTextLength) ? Acceptable : Invalid;
}
