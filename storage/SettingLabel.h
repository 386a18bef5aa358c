#pragma once

#include <QString>

// How a refusal names a setting to the operator: its caption, and whether its edit
// box masks what it holds (a password), so that the refusal shows none of it.
struct TSettingLabel {
    QString caption;
    bool masked = false;
};
