#pragma once

#include <QMessageBox>
#include <QObject>
#include <QRect>
#include <QStringList>
#include <QTimer>

#include <functional>

// Every modal message box shown while this object lives, as the operator saw it;
// each is closed with its "OK" button, as the operator would.
class ModalReports : public QObject {
public:
    struct Report {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QStringList buttons;
        QRect geometry;
    };

    ModalReports();
    QList<Report> reports;
    // Called with each box as it shows, before it is closed, while set.
    inline static std::function<void(QMessageBox&)> inspection;

private:
    void closeVisibleReport();
    QTimer FTimer;
};
