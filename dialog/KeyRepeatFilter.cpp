/*
 * Swallows auto-repeated presses of Return and of the keypad's Enter by returning true from the
 * event filter, which stops their delivery to the watched object.
 */
#include "KeyRepeatFilter.h"

#include <QKeyEvent>

TKeyRepeatFilter::TKeyRepeatFilter(QObject* parent) : QObject(parent) {}

bool TKeyRepeatFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->isAutoRepeat() && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter))
            return true;
    }
    return QObject::eventFilter(watched, event);
}
