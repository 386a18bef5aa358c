#pragma once

#include <QString>

namespace ibx {
class TIBDatabase;
}

// The global settings of table TABX: rows whose NOME is the setting's name and whose
// UTENTE is NULL. Each call is one transaction of its own, rolled back when a
// failure passes through it; the failure then goes on unchanged.

// The setting's text; the empty text when it has no row or its TESTO is NULL.
QString ReadSetting(ibx::TIBDatabase& database, const QString& settingName);

// Updates every global row of the setting, or inserts one with the next free code.
// A text with characters the database's code page cannot hold is refused before
// anything is sent, rather than stored altered.
void WriteSetting(ibx::TIBDatabase& database, const QString& settingName, const QString& text);
