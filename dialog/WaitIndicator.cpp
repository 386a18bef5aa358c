#include "WaitIndicator.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString WithSeconds(const QString& text, qint64 seconds)
{
    return QStringLiteral("%1 (%2 s)").arg(text).arg(seconds);
}

} // namespace

TWaitIndicator::TWaitIndicator(const QString& name, std::chrono::seconds showSecondsFrom, QWidget* parent)
    : QWidget(parent), FShowSecondsFrom(showSecondsFrom.count())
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
        lblTesto->setMinimumWidth(std::min(std::max(lblTesto->minimumWidth(), widest), FTextWidthLimit));
    }
    refresh();
    emit textChanged(text);
}

void TWaitIndicator::setTextWidthLimit(int width)
{
    FTextWidthLimit = width;
    lblTesto->setMaximumWidth(width);
    lblTesto->setMinimumWidth(std::min(lblTesto->minimumWidth(), width));
    refresh();
}

// Middle elision keeps what the text begins and ends with: what is waited for and its
// seconds.
QString TWaitIndicator::fitted(const QString& text) const
{
    const QFontMetrics metrics = lblTesto->fontMetrics();
    if (!lblTesto->wordWrap())
        return metrics.elidedText(text, Qt::ElideMiddle, std::min(FTextWidthLimit, lblTesto->maximumWidth()));
    const QRect box = lblTesto->contentsRect();
    const auto fits = [&](const QString& shown) {
        const QRect needed = metrics.boundingRect(QRect(0, 0, box.width(), QWIDGETSIZE_MAX), Qt::TextWordWrap, shown);
        return needed.width() <= box.width() && needed.height() <= box.height();
    };
    if (box.isEmpty() || fits(text))
        return text;
    // The widest elision that still fits the box once wrapped.
    int fitting = 0;
    for (int low = 0, high = metrics.horizontalAdvance(text); low <= high;) {
        const int middle = (low + high) / 2;
        if (fits(metrics.elidedText(text, Qt::ElideMiddle, middle))) {
            fitting = middle;
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return metrics.elidedText(text, Qt::ElideMiddle, fitting);
}

void TWaitIndicator::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refresh();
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
    const QString text = FText.isEmpty() || seconds < FShowSecondsFrom ? FText : WithSeconds(FText, seconds);
    lblTesto->setText(fitted(text));
    lblTesto->setAccessibleName(text);
    if (!isVisible())
        return; // hideEvent stopped the timer
    // The next whole second at which the text changes.
    const qint64 next = std::max(FShowSecondsFrom, seconds + 1) * 1000;
    tmrSecondi->start(int(next - elapsed));
}
