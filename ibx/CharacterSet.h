#pragma once

#include <QByteArray>
#include <QString>

namespace ibx {

// The character set a text column or parameter holds its text in, as the statement's
// description tells it (the connection has character set NONE, so the server sends
// and takes the column's own bytes): UTF8 and UNICODE_FSS as UTF-8, a single-byte set
// (WIN125x, ISO8859_x, DOS...) by its own table, NONE and OCTETS (and a blob of sub
// type 0) in the code page (CodePage.h). A set Corvella has no conversion for (the
// double-byte sets of East Asia, NEXT, CYRL) is refused, naming it, rather than read
// or written as garbage.
class TCharacterSet {
public:
    // The set of a Firebird character set id (RDB$CHARACTER_SET_ID).
    explicit TCharacterSet(int id);

    // Its Firebird name: "UTF8", "WIN1250", "NONE".
    QString name() const { return FName; }
    // True when the text crosses in the code page: NONE, OCTETS.
    bool usesCodePage() const { return FKind == TKind::CodePage; }

    // Every byte sequence reads as some text: a byte or sequence the set has no
    // character for reads as U+FFFD. Throws EIBError for a set without a conversion.
    QString decode(const QByteArray& bytes) const;

    // The characters of the text the set cannot hold, each once, in order of
    // appearance; empty when the whole text can be encoded.
    QString unrepresentableCharacters(const QString& text) const;

    // Throws EIBError naming the set when a character cannot be held, or when the set
    // has no conversion.
    QByteArray encode(const QString& text) const;

private:
    enum class TKind { CodePage, Utf8, SingleByte, Unconvertible };

    void refuseUnconvertible() const;

    TKind FKind = TKind::Unconvertible;
    QString FName;
    bool FBasicPlaneOnly = false; // UNICODE_FSS: at most three bytes a character
    const char16_t* FUpperHalf = nullptr;
};

} // namespace ibx
