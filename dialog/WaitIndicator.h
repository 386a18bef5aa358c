#pragma once

#include <QElapsedTimer>
#include <QWidget>

#include <chrono>

class QLabel;
class QProgressBar;
class QTimer;

// What the operator sees while the program waits on the server: a text that says
// what it waits for, an indeterminate progress bar under it (range 0-0, which every
// style animates), and from `showSecondsFrom` (TWaitTimings) on the seconds waited at the end of the
// text, "… in corso… (12 s)". The text is brought up to date once a second, by a
// timer that runs only while the indicator shows. The start's progress window and
// the save's busy line each hold one; its label, bar and timer are named "lbl", "pb"
// and "tmr" followed by the name given. For assistive technology the bar is named by
// the text, without the seconds, and is busy (TBusyBarAccessible); textChanged() lets
// the holder describe the wait elsewhere too.
class TWaitIndicator : public QWidget {
    Q_OBJECT

public:
    TWaitIndicator(const QString& name, std::chrono::seconds showSecondsFrom, QWidget* parent);

    // A wait for what `text` says began at `since` (by default, now).
    void begin(const QString& text, const QElapsedTimer& since = {});
    // What is waited for now: the seconds, once shown, follow it.
    void setText(const QString& text);
    // The text's line: the window it is in widens to the text and its seconds, or,
    // with word wrap, it wraps within a width of its own.
    QLabel* label() const { return lblTesto; }
    // The widest the line may grow (without word wrap); a longer text is shown
    // elided in the middle. With word wrap a text that overflows the label's own
    // box is elided so. Either way the label's accessible name is the whole text.
    void setTextWidthLimit(int width);
    QProgressBar* bar() const { return pbAttesa; }

signals:
    // What is waited for now, without the seconds.
    void textChanged(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    QString fitted(const QString& text) const;

    QLabel* lblTesto;
    QProgressBar* pbAttesa;
    QString FText;
    QElapsedTimer FSince;
    const qint64 FShowSecondsFrom;
    int FTextWidthLimit = QWIDGETSIZE_MAX;
    QTimer* tmrSecondi; // only while shown, at each whole second from FShowSecondsFrom on
};
