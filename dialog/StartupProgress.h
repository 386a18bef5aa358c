#pragma once

#include <QDialog>

class QLabel;

// The small window a slow start shows: what the program is waiting for, and
// "Annulla". Esc and the close box act as "Annulla"; each ends in rejected().
class TStartupProgress : public QDialog {
    Q_OBJECT

public:
    // "Connessione a <database> in corso…"
    explicit TStartupProgress(const QString& databaseName, QWidget* parent = nullptr);

    // "Lettura di <what> in corso…"
    void showReading(const QString& what);
    // Shows itself centred on the screen.
    void appear();

private:
    QLabel* lblStato;
};
