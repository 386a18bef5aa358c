#include "ErrorReport.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

void ShowErrorReport(const QString& prefix, const QString& message)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), prefix + QStringLiteral("\r\n") + message,
                    QMessageBox::Ok);
    box.setObjectName(QStringLiteral("ErrorReport"));
    // Centred on the screen, not on a window: at start-up there is none to centre on.
    box.adjustSize();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    box.move(screen.center() - box.rect().center());
    box.exec();
}
