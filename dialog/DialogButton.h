#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

class QPushButton;
class QWidget;

// Every button of the dialog's bottom panel has this size unless it says otherwise.
inline constexpr QSize DialogButtonSize(120, 27);

// A button of the dialog's bottom panel at `at`: Enter and Space activate it when
// focused, no button is the default one, and a held key presses it once.
QPushButton* CreateDialogButton(QWidget* panel, const char* name, const QString& caption, QPoint at,
                                QSize size = DialogButtonSize);
