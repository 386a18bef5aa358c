#pragma once

#include "ibx/TIBDatabase.h"

// The connection the settings are read from and written to (ReadSetting, WriteSetting),
// by the name the layers above storage know it by: they reach the client layer only
// through storage.
using TSettingsConnection = ibx::TIBDatabase;
