/*
 * Reports a progress bar as busy while its minimum equals its maximum, compared on each query: 0-0
 * is busy, 0-100 is not.
 */
#include "BusyBarAccessible.h"

#include <QProgressBar>

TBusyBarAccessible::TBusyBarAccessible(QProgressBar* bar) : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

QAccessible::State TBusyBarAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.busy = bar()->minimum() == bar()->maximum();
    return state;
}

const QProgressBar* TBusyBarAccessible::bar() const
{
    return static_cast<const QProgressBar*>(object());
}
