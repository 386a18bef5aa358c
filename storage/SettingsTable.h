#pragma once

#include "SettingLabel.h"

#include "common/Exception.h"

#include "ibx/TIBQuery.h"
#include "ibx/TIBTransaction.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace ibx {
class TIBDatabase;
}

// The global settings of table TABX: rows whose NOME is the setting's name and whose
// UTENTE is NULL. Each read or write is one transaction of its own, rolled back when
// a failure passes through it; the failure then goes on unchanged.
//
// A reader or a writer serves a whole sequence of settings (the dialog's load, one
// save): each of its statements is prepared once, on first use, and executed again
// for every later setting. They are freed when the object dies, so that none holds
// on to TABX while the dialog waits for the operator: the client library sends the
// free at once and reads the server's answer with its next request, so freeing
// costs no round trip. The connection must outlive the object.

// How a setting stood at one reading, enough to tell at a later one whether another
// program has written it in between, without reading a blob: whether it had a row,
// and its TESTO as the row holds it (TIBQuery::fieldAsRowBytes; nullopt for NULL).
// Equal states mean an unwritten setting; a blob written over with its own text
// differs all the same.
struct TStoredState {
    bool found = false;
    std::optional<QByteArray> testo;
    bool operator==(const TStoredState&) const = default;
};

// A setting as read: its TESTO's bytes, and the text they show in TESTO's character
// set (ibx/CharacterSet.h: UTF-8, a single-byte set, or the code page for NONE),
// without the blanks that pad a CHAR column's value. The text may stand for other
// bytes (a byte sequence the set has no character for reads as a replacement
// character; the padding), so a save that finds the text unchanged writes these very
// bytes back.
struct TStoredText {
    QString text;
    QByteArray bytes;
    // How the row stood, for a later save to tell whether it was written since.
    TStoredState state;
};

class TSettingsReader {
public:
    explicit TSettingsReader(ibx::TIBDatabase& database);
    TSettingsReader(const TSettingsReader&) = delete;
    TSettingsReader& operator=(const TSettingsReader&) = delete;

    // The setting's text; the empty text when it has no row or its TESTO is NULL.
    QString Read(const QString& settingName);
    TStoredText ReadStored(const QString& settingName);

private:
    ibx::TIBDatabase& FDatabase;
    ibx::TIBTransaction FTransaction;
    std::optional<ibx::TIBQuery> FLookup;
};

// What a writer throws when the connection broke while the server committed a
// setting: the answer may have been on its way, so the setting may be stored or not.
// Carries the client's message.
class ECommitUnconfirmed : public Exception {
public:
    using Exception::Exception;
};

class TSettingsWriter {
public:
    // A write the attachment's interrupt stops (TIBDatabase::interrupt) takes no further
    // step: its next client call fails, so the setting it had begun is rolled back and
    // the settings written before it stay written.
    explicit TSettingsWriter(ibx::TIBDatabase& database);
    TSettingsWriter(const TSettingsWriter&) = delete;
    TSettingsWriter& operator=(const TSettingsWriter&) = delete;

    // Updates every global row of the setting, or inserts one with the next free
    // code. A text with characters TESTO's character set cannot hold is refused
    // before any of it is written, rather than stored altered; the refusal names the
    // setting by its label (by its name when none is given).
    void Write(const QString& settingName, const QString& text);
    void Write(const QString& settingName, const QString& text, const TSettingLabel& label);
    // The same with the bytes as they are: a text as it was read, written back unchanged.
    void WriteBytes(const QString& settingName, const QByteArray& bytes);
    // A setting the operator left as it was read: its bytes written back as WriteBytes
    // does, as long as it is still stored as it was then. Once another program has
    // written it (another text, a row that appeared or went, an update of its row
    // that commits while this one waits for it), what is stored now is kept: nothing
    // is written. Returns whether it wrote.
    bool WriteBack(const QString& settingName, const TStoredText& read);

private:
    // Writes unless `unlessChangedFrom` is given and the setting no longer stands so,
    // with the bytes made from TESTO's character set once the lookup has told it.
    bool Store(const QString& settingName, const std::function<QByteArray(const ibx::TCharacterSet&)>& bytesIn,
               const TStoredState* unlessChangedFrom);
    ibx::TIBQuery& QueryFor(std::optional<ibx::TIBQuery>& query, const QStringList& lines);

    ibx::TIBDatabase& FDatabase;
    ibx::TIBTransaction FTransaction;
    std::optional<ibx::TIBQuery> FLookup;
    std::optional<ibx::TIBQuery> FUpdate;
    std::optional<ibx::TIBQuery> FNextCode;
    std::optional<ibx::TIBQuery> FInsert;
};

// One setting alone, as a sequence of one. The program's load and save use a reader
// and a writer for the whole sequence; these are for a caller with a single setting.
QString ReadSetting(ibx::TIBDatabase& database, const QString& settingName);
void WriteSetting(ibx::TIBDatabase& database, const QString& settingName, const QString& text);
