#pragma once

#include "dialog/SettingsCatalogue.h"
#include "dialog/UMain.h"

#include <QComboBox>
#include <QLineEdit>

// The dialog's control of the catalogue's setting at `index`, and the text it shows.

inline QWidget* control(TfrmMain& dialog, qsizetype index)
{
    return dialog.findChild<QWidget*>(QLatin1String(SettingsCatalogue[std::size_t(index)].controlName));
}

inline QString shown(TfrmMain& dialog, qsizetype index)
{
    QWidget* widget = control(dialog, index);
    if (auto* list = qobject_cast<QComboBox*>(widget))
        return list->currentText();
    return qobject_cast<QLineEdit*>(widget)->text();
}
