/*
 * Gives Qt its own accessible interfaces for line edits that don't echo normally, progress bars
 * whose bounds are equal, and TfrmMain, which is reported as a dialog. The class name picks the
 * case, and the widget's state at that moment decides the first two.
 */
#include "AccessibilityFactory.h"

#include "BusyBarAccessible.h"
#include "SilentPasswordAccessible.h"
#include "UMain.h"

#include <QAccessible>
#include <QLineEdit>
#include <QProgressBar>

namespace {

// Asked with each class name of the object, its own first; nullptr leaves the
// object to the next factory.
QAccessibleInterface* ProgramAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String(QLineEdit::staticMetaObject.className())) {
        auto* edit = qobject_cast<QLineEdit*>(object);
        if (edit && edit->echoMode() != QLineEdit::Normal)
            return new TSilentPasswordAccessible(edit);
    } else if (className == QLatin1String(QProgressBar::staticMetaObject.className())) {
        auto* bar = qobject_cast<QProgressBar*>(object);
        // Bounds of 0 and 0 make Qt's busy indicator; a bar from 0 to 100 falls through to
        // nullptr.
        if (bar && bar->minimum() == bar->maximum())
            return new TBusyBarAccessible(bar);
    } else if (className == QLatin1String(TfrmMain::staticMetaObject.className())) {
        return new QAccessibleWidget(qobject_cast<QWidget*>(object), QAccessible::Dialog);
    }
    return nullptr;
}

} // namespace

void InstallAccessibilityFactory()
{
    QAccessible::installFactory(ProgramAccessible);
}
