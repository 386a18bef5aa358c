#pragma once

#include <QMessageBox>
#include <QString>

// A modal report with only "OK", centred on the screen and within it however long its
// text (ErrorReport.cpp): the text wraps, in the middle of a word that is wider than
// the box can be, and scrolls when it is taller.
void ShowReport(QMessageBox::Icon icon, const QString& title, const QString& text);

// The modal error report: titled "Error", error icon, only "OK", centred on the
// screen; its text is the prefix, CR LF, and the failure's message.
void ShowErrorReport(const QString& prefix, const QString& message);
