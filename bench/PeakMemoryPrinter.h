#pragma once

class QWidget;

// The last step of a memory child: shows its window, painted, then prints the
// process's peak resident memory in KiB (VmHWM of /proc/self/status) on standard
// output. Returns the process's exit status.
int ReportPeakMemory(QWidget& window);
