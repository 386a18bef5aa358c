#pragma once

// Makes SIGINT and SIGTERM end the process by their default action at any moment,
// whatever handlers a library installs later (the database client takes both over
// while it attaches, and would keep the program alive). Blocks them in the calling
// thread, and so in every thread started after it, and has one thread of its own wait
// for them. Call first in main, before any other thread exists.
void EndOnTerminationSignals();
