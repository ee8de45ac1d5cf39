/*
 * Replaces a file by writing a temporary one and renaming it over the target. The order is fixed:
 * write, flush, sync, close, rename, then sync the directory, and a failure before the rename
 * removes the temporary file.
 */
#include "formats/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// "a/b" gives "a", "/b" gives "/" and "b" gives ".".
std::string directoryOf(const std::string &path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The mode a plain open() would give a new file: 0666 less the umask.
mode_t newFileMode() {
  // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Reads errno, so call it straight after the failed call.
std::string systemError(const char *what) { return std::string(what) + ": " + std::strerror(errno); }

// Flushes, syncs and closes; the stream's error flag reports failed writes of the body.
bool finishFile(std::FILE *file, std::string &problem) {
  bool ok = true;
  if (std::fflush(file) != 0 || std::ferror(file)) {
    problem = systemError("cannot write");
    ok = false;
  } else if (fsync(fileno(file)) != 0) {
    problem = systemError("cannot sync to disk");
    ok = false;
  }
  // Closes even after an error, but keeps the first problem.
  if (std::fclose(file) != 0 && ok) {
    problem = systemError("cannot close");
    ok = false;
  }
  return ok;
}

// A rename is durable only once the directory entry is on disk too.
void syncDirectory(const std::string &directory) {
  const int descriptor = open(directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (descriptor < 0) return;
  fsync(descriptor);
  close(descriptor);
}

}  // namespace

bool writeFileAtomically(const std::string &path,
                         const std::function<bool(std::FILE *, std::string &error)> &writeBody,
                         std::string &error) {
  std::string pattern = path + ".tmp-XXXXXX";
  std::vector<char> temporaryName(pattern.begin(), pattern.end());
  // mkstemp writes the final name into this buffer and needs the terminator.
  temporaryName.push_back('\0');
  const int descriptor = mkstemp(temporaryName.data());
  if (descriptor < 0) {
    error = path + ": " + systemError("cannot create a temporary file beside it");
    return false;
  }
  // mkstemp creates the file for its owner alone.
  fchmod(descriptor, newFileMode());
  std::FILE *file = fdopen(descriptor, "wb");
  if (!file) {
    error = path + ": " + systemError("cannot open the temporary file");
    // Without a stream, the descriptor is still ours to close.
    close(descriptor);
    unlink(temporaryName.data());
    return false;
  }

  std::string problem;
  bool ok = writeBody(file, problem);
  if (!ok && problem.empty()) problem = "the write was abandoned";
  if (ok) {
    ok = finishFile(file, problem);
  } else {
    std::fclose(file);
  }
  if (ok && std::rename(temporaryName.data(), path.c_str()) != 0) {
    problem = systemError("cannot replace the file");
    ok = false;
  }
  if (!ok) {
    unlink(temporaryName.data());
    error = path + ": " + problem;
    return false;
  }
  syncDirectory(directoryOf(path));
  return true;
}
