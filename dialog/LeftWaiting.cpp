/*
 * Holds one process-wide callback, which EndLeftWaiting runs if set.
 */
#include "LeftWaiting.h"

namespace {

TEndLeftWaiting EndSet = nullptr;

} // namespace

void SetEndLeftWaiting(TEndLeftWaiting end)
{
    EndSet = end;
}

void EndLeftWaiting()
{
    if (EndSet)
        EndSet();
}
