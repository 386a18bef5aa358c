#pragma once

#include "storage/SettingsConnection.h"

#include <QString>

class QWidget;

// How a control stands for a setting's text. A combo box gives its selected item's
// text and selects the item matching a text without regard to case (none when no
// item matches); an edit box (QLineEdit, QPlainTextEdit, QTextEdit) gives and takes
// its whole text, of any length: a line edit's maximum length is raised to hold it,
// so it limits typing only. Any other control is refused with an Exception naming
// its class.
QString GetControlValue(const QWidget* control);
void SetControlValue(QWidget* control, const QString& text);

// One setting read or written on the calling thread, the control and the connection
// together: the program itself loads and saves on its database thread and moves texts
// to and from the controls on the window's, so these serve callers that own both.

// Reads the setting, then puts it into the control.
void LoadControl(TSettingsConnection& database, QWidget* control, const QString& settingName);
// Takes the control's text, then writes the setting.
void SaveControl(TSettingsConnection& database, const QWidget* control, const QString& settingName);
