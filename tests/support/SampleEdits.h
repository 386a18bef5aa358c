#pragma once

#include "CatalogueControls.h"
#include "SampleSettings.h"
#include "Tabx.h"

#include "dialog/SettingsCatalogue.h"
#include "dialog/UMain.h"

#include <QComboBox>
#include <QLineEdit>
#include <QList>

// The operator's edit the link tests save: every setting given its new sample text,
// and the TABX that a save stopped after `newUpTo` settings leaves.

inline void typeNewTexts(TfrmMain& dialog)
{
    for (qsizetype index = 0; index < qsizetype(SettingsCatalogue.size()); ++index) {
        QWidget* widget = control(dialog, index);
        if (auto* list = qobject_cast<QComboBox*>(widget))
            list->setCurrentText(newText(index));
        else
            qobject_cast<QLineEdit*>(widget)->setText(newText(index));
    }
}

// The sample rows, the first `newUpTo` holding the operator's new texts.
inline QList<TabxRow> rowsWith(qsizetype newUpTo)
{
    QList<TabxRow> expected;
    for (qsizetype index = 0; index < qsizetype(SettingsCatalogue.size()); ++index)
        expected << Global(index + 1, settingName(index), index < newUpTo ? newText(index) : oldText(index));
    return expected;
}
