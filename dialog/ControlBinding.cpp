/*
 * Moves text between a setting and the widget that shows it. The control's class, found by
 * qobject_cast, decides how its text is read or set, and a class outside the four handled ones
 * ends in an exception. LoadControl and SaveControl join these two functions to the settings
 * table.
 */
#include "ControlBinding.h"

#include "common/Exception.h"
#include "storage/SettingsTable.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>
#include <limits>

namespace {

// Returns the exception instead of throwing it, so the `throw` stands in the caller and ends its
// path there.
Exception UnsupportedControl(const char* routine, const QWidget* control)
{
    return Exception(QStringLiteral("%1: tipo di controllo non supportato (%2)")
                         .arg(QLatin1String(routine), QLatin1String(control->metaObject()->className())));
}

} // namespace

QString GetControlValue(const QWidget* control)
{
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentText();
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(control))
        return edit->toPlainText();
    if (const auto* edit = qobject_cast<const QTextEdit*>(control))
        return edit->toPlainText();
    throw UnsupportedControl("GetControlValue", control);
}

void SetControlValue(QWidget* control, const QString& text)
{
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // findText gives -1 when no item matches, and setCurrentIndex(-1) then clears the
        // selection rather than leaving the previous item selected.
        combo->setCurrentIndex(combo->findText(text, Qt::MatchFixedString));
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        // A line edit's own maximum length (32,767 unless set) would cut a longer text
        // without a word, and the save would store it cut: the box takes the whole text.
        if (text.size() > edit->maxLength())
            edit->setMaxLength(int(std::min<qsizetype>(text.size(), std::numeric_limits<int>::max())));
        edit->setText(text);
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(control)) {
        edit->setPlainText(text);
    } else if (auto* edit = qobject_cast<QTextEdit*>(control)) {
        edit->setPlainText(text);
    } else {
        throw UnsupportedControl("SetControlValue", control);
    }
}

void LoadControl(TSettingsConnection& database, QWidget* control, const QString& settingName)
{
    // The read is evaluated first, so if it throws, the control keeps the text it had.
    SetControlValue(control, ReadSetting(database, settingName));
}

void SaveControl(TSettingsConnection& database, const QWidget* control, const QString& settingName)
{
    // An unsupported control throws while the argument is evaluated, before anything is written.
    WriteSetting(database, settingName, GetControlValue(control));
}
