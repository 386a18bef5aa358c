#pragma once

#include <QString>

#include <stdexcept>

// The program's own failures. Like the database's, each carries the full text the
// operator sees; the two handlers of the dialog catch every std::exception alike.
class Exception : public std::runtime_error {
public:
    explicit Exception(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The text of any failure, as the error reports show it.
inline QString FailureMessage(const std::exception& failure)
{
    return QString::fromUtf8(failure.what());
}
