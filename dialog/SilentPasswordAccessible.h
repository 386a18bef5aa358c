#pragma once

#include <QAccessibleWidget>

class QLineEdit;

// What assistive technology learns of an edit that masks its text (echo mode other
// than Normal): its name from its label, that it is an editable password field, and
// nothing of the text. Qt's own line-edit interface offers the text, and the
// accessibility bridge copies every load, keystroke and deletion into text-changed
// events that any program on the accessibility bus receives, so a screen reader
// would speak the password; an object without a text interface gets no text event.
class TSilentPasswordAccessible : public QAccessibleWidget {
public:
    explicit TSilentPasswordAccessible(QLineEdit* edit);

    QAccessible::State state() const override;

private:
    const QLineEdit* edit() const;
};
