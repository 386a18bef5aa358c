#pragma once

#include <QString>
#include <QTranslator>

// Qt's own texts in Italian, like every other text of the program: the edit boxes'
// context menu (Annulla, Rifai, Taglia, Copia, Incolla, Elimina, Seleziona tutto) and
// the standard buttons; the reports' "OK" stays "OK" in Italian too. The texts are Qt's
// own translation, qtbase_it.qm, from QtTranslationsFolder(); installed into the
// application while the object lives, which must be constructed after it. Without the
// file Qt's texts stay English and nothing else changes.
class TQtTranslation {
public:
    TQtTranslation();
    ~TQtTranslation();

    TQtTranslation(const TQtTranslation&) = delete;
    TQtTranslation& operator=(const TQtTranslation&) = delete;

    bool loaded() const { return FLoaded; }

private:
    QTranslator FTranslator;
    bool FLoaded = false;
};

// Where the platform keeps Qt's translations: Debian's qt6-translations-l10n folder
// on Linux, Corvella.exe's own folder on Windows (the zip and the MSI put it there).
// Each platform has its own source file: QtTranslationPosix.cpp, QtTranslationWindows.cpp.
QString QtTranslationsFolder();
