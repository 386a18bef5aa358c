/*
 * Polls for the active modal message box with a timer, which also fires inside the box's own event
 * loop, then records the box and presses OK.
 */
#include "ModalReports.h"

#include <QAbstractButton>
#include <QApplication>

ModalReports::ModalReports()
{
    connect(&FTimer, &QTimer::timeout, this, &ModalReports::closeVisibleReport);
    FTimer.start(10);
}

void ModalReports::closeVisibleReport()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    if (inspection)
        inspection(*box);
    // Copied before the click, which ends the box.
    Report report{box->windowTitle(), box->text(), box->icon(), {}, box->frameGeometry()};
    // The mnemonic mark is dropped: "&OK" is recorded as "OK".
    for (QAbstractButton* button : box->buttons())
        report.buttons << button->text().remove(u'&');
    reports << report;
    box->button(QMessageBox::Ok)->click();
}
