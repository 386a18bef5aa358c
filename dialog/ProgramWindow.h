#pragma once

#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QString>
#include <QWidget>

// What every window of the program shares: its title, how large it may be, and where
// it first shows.

inline QString ProgramTitle()
{
    return QStringLiteral("Corvella");
}

// The primary screen's free area, where every window of the program shows.
inline QRect AvailableArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Room kept around a window's client area for the frame the window manager adds,
// which is not known before the window first shows: a border and a title bar.
inline constexpr QMargins FrameAllowance{12, 40, 12, 12};

// The largest client area a window may take and still show whole, frame included.
inline QSize LargestClientSize()
{
    return AvailableArea().size().shrunkBy(FrameAllowance);
}

// At the centre of the primary screen's free area: the frame once it is known, the
// client area before (a window within LargestClientSize then still shows whole).
inline void CentreOnScreen(QWidget& window)
{
    window.move(AvailableArea().center() - QRect(QPoint(), window.frameGeometry().size()).center());
}
