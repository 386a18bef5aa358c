#pragma once

// Puts the program's own accessibility interfaces ahead of Qt's: an edit that masks
// its text is exposed without it (TSilentPasswordAccessible), an indeterminate
// progress bar as busy (TBusyBarAccessible), and the settings dialog, a plain widget
// with the dialog's window flags, as a dialog rather than a filler. Called once the
// QApplication exists: its constructor installs the widgets' factory, and the
// factory installed last is asked first. An object's interface is made when it is
// first asked for, then kept: an edit's echo mode and a bar's range are set as soon
// as it is created.
void InstallAccessibilityFactory();
