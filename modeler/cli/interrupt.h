// Ctrl-C for the command line. The first interrupt asks the running work to
// stop: every later monitor step answers cancel, the blades made so far stay
// and the output is still written. A second interrupt ends the process at
// once with status 130, writing nothing: a temporary output file being
// written at that moment is removed first.
#pragma once

#include <string>

void installInterruptHandler();
bool interruptRequested();

// While the output at path is being written, a second interrupt removes the
// temporary files beside it ("path.tmp-*") before the process ends.
void beginOutputWrite(const std::string &path);
void endOutputWrite();
