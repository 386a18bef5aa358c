#pragma once

#include <QGuiApplication>
#include <QScreen>
#include <QString>
#include <QWidget>

// What every window of the program shares: its title, and where it first shows.

inline QString ProgramTitle()
{
    return QStringLiteral("Corvella");
}

// At the centre of the primary screen's free area.
inline void CentreOnScreen(QWidget& window)
{
    window.move(QGuiApplication::primaryScreen()->availableGeometry().center() - window.rect().center());
}
