#pragma once

#include <QString>
#include <QStringList>

namespace ibx {

// A statement whose named parameters (":NAME") were replaced by question marks, as
// the server expects them, with the names in the order they appear; parameters are
// then bound by position. Names are upper-cased, as they are matched without regard
// to case. Text inside string literals, quoted identifiers and comments is kept.
struct TPositionalStatement {
    QString text;
    QStringList parameterNames;
};

TPositionalStatement replaceNamedParameters(const QString& statement);

} // namespace ibx
