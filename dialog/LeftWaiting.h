#pragma once

// How the process ends when the dialog's end leaves a thread waiting in the client
// library (a detach the client could not stop, an attach again given up): the program
// sets it to end the process at once, which drops the connection without waiting.
// Unset, the process goes on and ends as it would have, that thread left to its end.
using TEndLeftWaiting = void (*)();
void SetEndLeftWaiting(TEndLeftWaiting end);
void EndLeftWaiting();
