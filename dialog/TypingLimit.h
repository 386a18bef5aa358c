#pragma once

#include <QValidator>

class QLineEdit;

// Limits what the operator can type into an edit box without touching a text put
// there by the program: QLineEdit's own maximum length would cut a longer stored
// value, and saving would then store it cut. The operator's edits may lengthen the
// text up to the limit, or up to the length of a longer text the program put there.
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
};
