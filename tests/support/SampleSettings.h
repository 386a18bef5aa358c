#pragma once

#include "dialog/SettingsCatalogue.h"

#include <QString>

// The catalogue's settings by position, with texts a test stores and recognises.

inline QString settingName(qsizetype index)
{
    return QLatin1String(SettingsCatalogue[std::size_t(index)].settingName);
}

// A text for the setting: the printer mode is a list, the rest are edit boxes.
inline QString sampleText(qsizetype index, const QString& edited, const QString& mode)
{
    return SettingsCatalogue[std::size_t(index)].kind == TControlKind::PrinterModeList
               ? mode
               : QString("%1-%2").arg(edited).arg(index);
}

inline QString oldText(qsizetype index)
{
    return sampleText(index, "vecchio", "driver");
}

inline QString newText(qsizetype index)
{
    return sampleText(index, "nuovo", "socket");
}
