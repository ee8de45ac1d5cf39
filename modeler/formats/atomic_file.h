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
// here, so the body need not check every fwrite. On any failure the temporary
// file is removed, an existing file at path is left as it was, and error reads
// "path: problem".
bool writeFileAtomically(const std::string &path,
                         const std::function<bool(std::FILE *, std::string &error)> &writeBody,
                         std::string &error);
