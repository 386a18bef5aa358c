#pragma once

#include <QString>

class FirebirdServer;

// The TABX databases the bench runs on, made on the private server through isql.

enum class TabxSchema {
    Recommended, // sql/tabx.sql: primary key and the two indexes
    Bare,        // the same columns without any index or key
    TextBlob,    // the recommended one with TESTO a BLOB SUB_TYPE TEXT, as some installations have it
};

// Forced writes on, Firebird's default, make the server write every changed page
// synchronously, and so each transaction's start (its header page). Off, the timings
// show what the client and the server compute and send, not the disk's latency.
enum class ForcedWrites { On, Off };

// A database whose TABX holds the twelve global settings (codes 1 to 12) and then
// `userRows` rows of users: a thousand setting names (the twelve among them) for
// each of as many users as needed. Index statistics are computed afresh after the
// fill, as a maintained database would have them.
QString CreateTabxDatabase(FirebirdServer& server, const QString& name, TabxSchema schema, int userRows,
                           ForcedWrites forcedWrites);

// A database whose TABX has no row at all.
QString CreateEmptyTabxDatabase(FirebirdServer& server, const QString& name, TabxSchema schema,
                                ForcedWrites forcedWrites);
