#include "WaitIndicator.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Before this the wait is short enough that a count would only distract.
constexpr qint64 ShowSecondsFrom = 5;

QString WithSeconds(const QString& text, qint64 seconds)
{
    return QStringLiteral("%1 (%2 s)").arg(text).arg(seconds);
}

} // namespace

TWaitIndicator::TWaitIndicator(const QString& name, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("wait") + name);
    lblTesto = new QLabel(this);
    lblTesto->setObjectName(QStringLiteral("lbl") + name);
    pbAttesa = new QProgressBar(this);
    pbAttesa->setObjectName(QStringLiteral("pb") + name);
    pbAttesa->setRange(0, 0); // indeterminate: the style animates it while it shows
    pbAttesa->setTextVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lblTesto);
    layout->addWidget(pbAttesa);

    tmrSecondi = new QTimer(this);
    tmrSecondi->setObjectName(QStringLiteral("tmr") + name);
    tmrSecondi->setSingleShot(true);
    tmrSecondi->setTimerType(Qt::PreciseTimer); // a coarse one may come early, and show a second too few
    connect(tmrSecondi, &QTimer::timeout, this, &TWaitIndicator::refresh);
    FSince.start();
}

void TWaitIndicator::begin(const QString& text, const QElapsedTimer& since)
{
    if (since.isValid())
        FSince = since;
    else
        FSince.start();
    setText(text);
}

void TWaitIndicator::setText(const QString& text)
{
    FText = text;
    pbAttesa->setAccessibleName(text);
    if (!lblTesto->wordWrap()) {
        // Room for up to three digits of seconds from the start, so the window does not
        // widen as they come.
        const int widest = lblTesto->fontMetrics().horizontalAdvance(WithSeconds(text, 999));
        lblTesto->setMinimumWidth(std::max(lblTesto->minimumWidth(), widest));
    }
    refresh();
    emit textChanged(text);
}

void TWaitIndicator::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
}

void TWaitIndicator::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    tmrSecondi->stop();
}

void TWaitIndicator::refresh()
{
    const qint64 elapsed = FSince.elapsed();
    const qint64 seconds = elapsed / 1000;
    lblTesto->setText(FText.isEmpty() || seconds < ShowSecondsFrom ? FText : WithSeconds(FText, seconds));
    if (!isVisible())
        return; // hideEvent stopped the timer
    // The next whole second at which the text changes.
    const qint64 next = std::max(ShowSecondsFrom, seconds + 1) * 1000;
    tmrSecondi->start(int(next - elapsed));
}
