#pragma once

#include <QMetaType>

// A setting's place in the order the settings are loaded and saved, from 0: what the
// database work's replies name a setting by.
struct TSettingIndex {
    int value = 0;

    TSettingIndex next() const { return {value + 1}; }
    bool operator==(const TSettingIndex&) const = default;
};
Q_DECLARE_METATYPE(TSettingIndex)
