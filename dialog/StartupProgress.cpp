#include "StartupProgress.h"

#include "DialogFont.h"
#include "ProgramWindow.h"
#include "WaitIndicator.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TStartupProgress::TStartupProgress(const QString& databaseName, const QElapsedTimer& since,
                                   std::chrono::seconds showSecondsFrom, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAvvio"));
    setWindowTitle(ProgramTitle());
    setFont(DialogFont());

    waitStato = new TWaitIndicator(QStringLiteral("Stato"), showSecondsFrom, this);
    waitStato->label()->setMinimumWidth(320);
    // What the window waits for is its description, which a screen reader reads as the
    // window appears; the label's seconds change too often to be spoken.
    connect(waitStato, &TWaitIndicator::textChanged, this, &QWidget::setAccessibleDescription);
    waitStato->begin(QStringLiteral("Connessione a %1 in corso…").arg(databaseName), since);
    auto* btnAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    btnAnnulla->setObjectName(QStringLiteral("btnAnnulla"));
    btnAnnulla->setFixedSize(120, 27);
    connect(btnAnnulla, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    // However long the alias, the window stays on the screen; the whole text is the
    // window's description and the label's name.
    waitStato->setTextWidthLimit(LargestClientSize().width() - layout->contentsMargins().left() -
                                 layout->contentsMargins().right());
    layout->setSpacing(14);
    layout->addWidget(waitStato);
    layout->addWidget(btnAnnulla, 0, Qt::AlignRight);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TStartupProgress::showReading(const QString& what)
{
    waitStato->setText(QStringLiteral("Lettura di %1 in corso…").arg(what));
}

void TStartupProgress::appear()
{
    // Sized before it is centred, because the centring works from the window's current rectangle.
    adjustSize();
    CentreOnScreen(*this);
    show();
    activateWindow();
}
