#pragma once

#include <QFont>

// The font of the program's windows, the dialog's and the start's: Segoe UI at 12
// pixels, the face and size the operators' Windows gives dialogs; elsewhere
// fontconfig stands another sans font in for it.
inline QFont DialogFont()
{
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(12);
    return font;
}
