#pragma once

#include <QValidator>

class QLineEdit;

// Limits what the operator can put into an edit box without touching a text put
// there by the program: QLineEdit's own maximum length would cut a longer stored
// value, and saving would then store it cut. The operator's edits may lengthen the
// text up to the limit, or up to the length of a longer text the program put there.
// Like an edit box's own maximum length, a paste or a drop that would go past it
// inserts the part that fits, and typing stops at it.
class TTypingLimit : public QValidator {
    Q_OBJECT

public:
    TTypingLimit(int maximumLength, QLineEdit* edit);

    int maximumLength() const { return FMaximumLength; }
    State validate(QString& input, int& position) const override;

private:
    QLineEdit* FEdit;
    int FMaximumLength;
    qsizetype FProgramTextLength;
    QString FText; // as it stood before the edit being validated
};
