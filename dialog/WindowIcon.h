#pragma once

#include <QIcon>

// Corvella's icon for its windows and taskbar button: every size rendered into the
// program's resources at build time (":/icons/corvella-<size>.png"), so each platform
// picks the one it draws at instead of scaling a single picture.
QIcon CorvellaWindowIcon();
