#pragma once

#include <ibase.h>

namespace ibx {
class TIBDatabase;
}

// The dialog's load and save steps over the twelve settings of the catalogue, done
// by the project as the dialog does them (one TSettingsReader for the load, one
// TSettingsWriter for a save) and by the floor (the C API directly, every statement
// prepared for every setting).
// The floor works on the project's own attachment when given its handle.

void LoadWithProject(ibx::TIBDatabase& database);
void LoadWithFloor(isc_db_handle* database);
void SaveWithProject(ibx::TIBDatabase& database);
void SaveWithFloor(isc_db_handle* database);

// Deletes the twelve global rows, so that the next save inserts them.
void RemoveGlobalRows(isc_db_handle* database);

// Throws unless both read the same twelve texts, and those are not all empty: the
// two sides must do the same work for their times to compare.
void CheckSameSettings(ibx::TIBDatabase& database);
