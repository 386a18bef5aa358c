/*
 * Reports a line edit as a password field, asking the edit for its read-only state on each query,
 * so editable and readOnly are always opposites.
 */
#include "SilentPasswordAccessible.h"

#include <QLineEdit>

TSilentPasswordAccessible::TSilentPasswordAccessible(QLineEdit* edit)
    : QAccessibleWidget(edit, QAccessible::EditableText)
{
}

QAccessible::State TSilentPasswordAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.passwordEdit = true;
    state.editable = !edit()->isReadOnly();
    state.readOnly = edit()->isReadOnly();
    return state;
}

const QLineEdit* TSilentPasswordAccessible::edit() const
{
    return static_cast<const QLineEdit*>(object());
}
