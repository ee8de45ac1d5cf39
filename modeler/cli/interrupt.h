// Signals for the command line. The first Ctrl-C asks the running work to
// stop: every later monitor step answers cancel, the blades made so far stay
// and the output is still written; during the write itself the write is
// finished. A second Ctrl-C, SIGTERM or SIGHUP ends the process at once with
// status 128 + the signal: the temporary file of a write in progress (this
// process's own, no other) is removed first, and the last line says whether
// the output was left as it was or had already been replaced. A write past
// the file size limit (SIGXFSZ) fails as a write error.
#pragma once

#include <string>

void installInterruptHandler();
bool interruptRequested();

// While the output at path is being written, the messages of the handler name it.
void beginOutputWrite(const std::string &path);
void endOutputWrite();
