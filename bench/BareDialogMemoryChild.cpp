// Memory child: the floor, a bare Qt dialog of the program's size, shown.

#include "PeakMemoryPrinter.h"

#include <QApplication>
#include <QDialog>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QDialog dialog;
    dialog.setFixedSize(600, 404);
    return ReportPeakMemory(dialog);
}
