#pragma once

#include "SettingLabel.h"

#include <QList>
#include <QMetaType>
#include <QString>

// A setting as the database work needs it: its NOME in TABX, and how a refusal of its
// text names it.
struct TStoredSetting {
    QString name;
    TSettingLabel label;
};
// In the order they are loaded and saved (TSettingIndex).
using TStoredSettings = QList<TStoredSetting>;
