#include "PeakMemoryPrinter.h"

#include <QApplication>
#include <QFile>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

long peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    // Read whole: /proc files report a size of 0, so atEnd() holds from the start.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

} // namespace

int ReportPeakMemory(QWidget& window)
{
    window.show();
    // The window counts as a person sees it: exposed and painted into its backing store.
    QApplication::processEvents();
    window.repaint();
    QApplication::processEvents();
    const long kib = peakResidentKiB();
    if (kib < 0)
        return EXIT_FAILURE;
    std::printf("%ld\n", kib);
    return EXIT_SUCCESS;
}
