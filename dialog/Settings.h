#pragma once

#include "SettingsCatalogue.h"

#include "storage/SettingIndex.h"
#include "storage/StoredSetting.h"

#include <QString>

#include <vector>

class QWidget;

// A setting of the dialog: its catalogue row, its NOME in TABX, its caption as the
// operator knows it (the label's without the colon, in double quotes), whether its
// edit box masks what it holds, and its control once the layout has built it.
struct TSetting {
    const TSettingRow* row;
    QString name;
    QString caption;
    bool masked;
    QWidget* control = nullptr;
};

// The dialog's settings, built once from the catalogue, in the order they are loaded
// and saved: what the load, the save, both waits and the database's replies share.
class TSettings {
public:
    TSettings();

    TSetting& operator[](TSettingIndex index) { return FSettings[std::size_t(index.value)]; }
    const TSetting& operator[](TSettingIndex index) const { return FSettings[std::size_t(index.value)]; }
    int size() const { return int(FSettings.size()); }
    bool isLast(TSettingIndex index) const { return index.value + 1 >= size(); }
    auto begin() { return FSettings.begin(); }
    auto end() { return FSettings.end(); }
    auto begin() const { return FSettings.begin(); }
    auto end() const { return FSettings.end(); }

    // What the database work needs of them.
    TStoredSettings stored() const;

private:
    std::vector<TSetting> FSettings;
};
