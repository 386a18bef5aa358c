#pragma once

#include <QObject>

// Enter or Return held down presses the button it watches once: the presses the
// keyboard repeats never reach it. A focused button clicks on every press of those
// keys (Space acts on its release alone), and a save takes the focus to
// "Interrompi" while the key may still be held. Every other key passes.
class TKeyRepeatFilter : public QObject {
    Q_OBJECT

public:
    explicit TKeyRepeatFilter(QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
