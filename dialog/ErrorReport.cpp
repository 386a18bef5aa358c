#include "ErrorReport.h"

#include "ProgramWindow.h"

#include <QGridLayout>
#include <QLabel>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

namespace {

constexpr int ReportTextWidth = 500;

// A message box whose text is shown by a text view of its own, in the place of the
// box's label: Qt's label wraps only between words, and the box grows with it past
// the screen. The label keeps the text, hidden, for what reads it from the box
// (QMessageBox::text, the copy that Ctrl+C makes on Windows).
class TReportBox : public QMessageBox {
public:
    TReportBox(Icon icon, const QString& title, const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fitToScreen();

    QTextEdit* txtTesto;
};

TReportBox::TReportBox(Icon icon, const QString& title, const QString& text)
    : QMessageBox(icon, title, text, QMessageBox::Ok)
{
    auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(layout());
    int row = 0, column = 0, rows = 1, columns = 1;
    grid->getItemPosition(grid->indexOf(label), &row, &column, &rows, &columns);
    txtTesto = new QTextEdit(this);
    txtTesto->setObjectName(QStringLiteral("txtTesto"));
    txtTesto->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    txtTesto->setReadOnly(true);
    txtTesto->setFrameShape(QFrame::NoFrame);
    txtTesto->setFocusPolicy(Qt::NoFocus); // "OK" keeps the keys, Ctrl+C included
    txtTesto->setTextInteractionFlags(Qt::TextSelectableByMouse);
    txtTesto->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    txtTesto->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtTesto->setBackgroundRole(QPalette::Window);
    txtTesto->viewport()->setAutoFillBackground(false);
    txtTesto->setAccessibleName(title);
    txtTesto->document()->setDocumentMargin(0);
    label->hide();
    grid->addWidget(txtTesto, row, column, rows, columns);
}

void TReportBox::showEvent(QShowEvent* event)
{
    QMessageBox::showEvent(event); // sizes the box for its label
    fitToScreen();
}

// The text as wide as its longest line, up to 500 pixels (as wide as a message box of
// Qt's own wraps it on a large screen), as tall as it then is; the box within the
// screen's free area, the text scrolling when it needs more.
void TReportBox::fitToScreen()
{
    const QSize largest = LargestClientSize();
    const QFontMetrics metrics = txtTesto->fontMetrics();
    int longestLine = 0;
    for (const QString& line : txtTesto->toPlainText().split(u'\n'))
        longestLine = std::max(longestLine, metrics.horizontalAdvance(line));
    // The text view's own width beside the text: the cursor's room at the end of a line.
    const int slack = 2 * metrics.averageCharWidth();
    int textWidth = std::min(longestLine + slack, ReportTextWidth);
    txtTesto->setFixedWidth(textWidth);
    layout()->activate();
    const int besideText = layout()->totalMinimumSize().width() - textWidth;
    textWidth = std::min(textWidth, largest.width() - besideText);

    // The height the view's own document takes at that width.
    QTextDocument* document = txtTesto->document();
    document->setTextWidth(textWidth);
    int textHeight = int(std::ceil(document->size().height()));
    txtTesto->setFixedSize(textWidth, textHeight);
    layout()->activate();
    const int aboveAndBelow = layout()->totalMinimumSize().height() - textHeight;
    if (textHeight > largest.height() - aboveAndBelow) {
        textHeight = largest.height() - aboveAndBelow;
        txtTesto->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    } else {
        txtTesto->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    txtTesto->setFixedSize(textWidth, textHeight);
    layout()->activate();
    setFixedSize(layout()->totalMinimumSize());
    CentreOnScreen(*this);
}

} // namespace

void ShowReport(QMessageBox::Icon icon, const QString& title, const QString& text)
{
    TReportBox box(icon, title, text);
    box.exec();
}

void ShowErrorReport(const QString& prefix, const QString& message)
{
    TReportBox box(QMessageBox::Critical, QStringLiteral("Error"), prefix + QStringLiteral("\r\n") + message);
    box.setObjectName(QStringLiteral("ErrorReport"));
    box.exec();
}
