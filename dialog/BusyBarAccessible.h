#pragma once

#include <QAccessibleWidget>

class QProgressBar;

// An indeterminate progress bar (range 0-0) as assistive technology learns of it:
// a progress bar, named by its accessible name, that is busy. Qt's own interface
// offers a value that means nothing here (a screen reader would say "0 percent")
// and never the busy state.
class TBusyBarAccessible : public QAccessibleWidget {
public:
    explicit TBusyBarAccessible(QProgressBar* bar);

    QAccessible::State state() const override;

private:
    const QProgressBar* bar() const;
};
