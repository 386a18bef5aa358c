#include "ErrorReport.h"

#include <QMessageBox>

void ShowErrorReport(const QString& prefix, const QString& message)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), prefix + QStringLiteral("\r\n") + message,
                    QMessageBox::Ok);
    box.setObjectName(QStringLiteral("ErrorReport"));
    box.exec(); // without a parent, the box centres itself on the screen
}
