#pragma once

#include <QDialog>

#include <chrono>

class QElapsedTimer;
class TWaitIndicator;

// The small window a slow start shows: what the program is waiting for, a moving
// bar with the seconds waited (TWaitIndicator), and "Annulla". Esc and the close box
// act as "Annulla"; each ends in rejected().
class TStartupProgress : public QDialog {
    Q_OBJECT

public:
    // "Connessione a <database> in corso…", for a start that began at `since`; the
    // seconds waited from `showSecondsFrom` on.
    TStartupProgress(const QString& databaseName, const QElapsedTimer& since, std::chrono::seconds showSecondsFrom,
                     QWidget* parent = nullptr);

    // "Lettura di <what> in corso…"
    void showReading(const QString& what);
    // Shows itself centred on the screen.
    void appear();

private:
    TWaitIndicator* waitStato;
};
