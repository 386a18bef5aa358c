#pragma once

// The floor the project is measured against: the same statements, each in its own
// transaction, written directly on the InterBase C API with no layer of the project
// in between. Texts are plain bytes; nothing is converted.

#include <ibase.h>

#include <string>

namespace floorclient {

// An attachment of its own, detached when the object dies.
class Attachment {
public:
    Attachment(const std::string& database, const std::string& user, const std::string& password);
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;
    ~Attachment();

    isc_db_handle* handle() { return &FHandle; }

private:
    isc_db_handle FHandle = 0;
};

// The setting's text, or the empty text when it has no global row.
std::string ReadSetting(isc_db_handle* database, const std::string& settingName);

// Updates the global row of the setting, or inserts one with the next free code.
void WriteSetting(isc_db_handle* database, const std::string& settingName, const std::string& text);

// Runs one statement in a committed transaction of its own (preparing the bench).
void ExecuteImmediate(isc_db_handle* database, const std::string& statement);

// Turns the database's forced writes (a synchronous write of every changed page)
// on or off; the user must own the database or be SYSDBA.
void SetForcedWrites(const std::string& database, const std::string& user, const std::string& password, bool on);

// The plan the server chooses for a statement, as it reports it.
std::string PlanOf(isc_db_handle* database, const std::string& statement);

// The statements exactly as the project's settings table sends them.
extern const std::string LookupStatement;
extern const std::string NextCodeStatement;
extern const std::string UpdateStatement;

} // namespace floorclient
