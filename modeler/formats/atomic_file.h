// Writing a file so that whoever opens it sees either its old content or the
// whole new one, never a part: the body goes to a temporary file beside the
// target, is flushed to disk and then renamed over the target.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

// Calls writeBody with a temporary file in the target's directory, then syncs
// and renames it over path. writeBody returns false with a message (without
// the file name) to abandon the write; write errors of the stream are caught
// here, so the body need not check every fwrite, and a body that runs out of
// memory ends as an error too. On any failure the temporary file is removed,
// an existing file at path is left as it was, and error reads "path: problem".
//
// A symbolic link is written through: its target is replaced and the link
// stays. A replaced file keeps its permissions; a new one gets 0666 less the
// umask. An output that is a directory, a FIFO or a device is refused.
bool writeFileAtomically(const std::string &path,
                         const std::function<bool(std::FILE *, std::string &error)> &writeBody,
                         std::string &error);

// Whether writeFileAtomically could write path now: the target is a regular
// file or does not exist, and a file can be created in its directory. For
// checking an output before long work; false with "path: problem".
bool checkOutputWritable(const std::string &path, std::string &error);

// What became of the write in progress when a signal handler abandoned it.
enum class AbandonedWrite {
  none,      // no write was in progress
  removed,   // its temporary file was removed; the target is as it was
  replaced,  // the target had already been replaced with the new content
};

// Async-signal-safe, for a handler that is about to end the process: removes
// the temporary file of the write in progress (only that one) and says what
// became of the write. After a write has replaced its target, and until the
// next write starts, the answer is replaced.
AbandonedWrite abandonWriteInProgress();
