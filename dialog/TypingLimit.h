#pragma once

#include <QValidator>

class QLineEdit;

// Limits what the operator can put into an edit box without touching a text put
// there by the program: QLineEdit's own maximum length would cut a longer stored
// value, and saving would then store it cut. Like an edit box's own maximum length,
// a paste or a drop that would go past it inserts the part that fits, and typing
// stops at it.
//
// A longer text the program put there may be edited at its length: the operator can
// shorten it and fill it up again. That allowance is for the stored text only: it
// ends for good once the text has come down to the limit, and an edit that keeps no
// more than the limit's worth of the text before it (typing or pasting over all of
// it) is a new text, which the limit bounds.
//
// A box of one line takes what is pasted or dropped into it up to its first line
// break (CR or LF), as a Windows edit box does: a value copied from a spreadsheet's
// cell ends in CR LF. Line breaks of the text the program put there stay.
class TTypingLimit : public QValidator {
    Q_OBJECT

public:
    TTypingLimit(int maximumLength, QLineEdit* edit);

    State validate(QString& input, int& position) const override;

private:
    QLineEdit* FEdit;
    int FMaximumLength;
    qsizetype FAllowance;      // the program's longer text's length, 0 once it has ended
    QString FText;             // as it stood before the edit being validated
    qsizetype FInsertionPoint; // where that edit inserts: the selection's start, or the cursor
};
