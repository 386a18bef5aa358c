#pragma once

#include "common/Exception.h"

#include <QString>

#include <exception>
#include <utility>

// The message of the failure of the given kind that the call raises, or the null
// text when it returns. A failure of another kind goes on and fails the test.
template <typename Failure = std::exception, typename Call>
QString FailureOf(Call&& call)
{
    try {
        std::forward<Call>(call)();
    } catch (const Failure& failure) {
        return FailureMessage(failure);
    }
    return QString();
}
