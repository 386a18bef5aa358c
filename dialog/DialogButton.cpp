/*
 * Builds a named button at a fixed place on the panel; autoDefault lets Enter click it while it
 * has the focus.
 */
#include "DialogButton.h"

#include "KeyRepeatFilter.h"

#include <QPushButton>

QPushButton* CreateDialogButton(QWidget* panel, const char* name, const QString& caption, QPoint at, QSize size)
{
    auto* button = new QPushButton(caption, panel);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(QRect(at, size));
    button->setAutoDefault(true);
    button->installEventFilter(new TKeyRepeatFilter(button));
    return button;
}
