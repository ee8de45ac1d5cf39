/*
 * Counts Ctrl-C presses in a signal handler: the first only raises a flag for the running work to
 * poll, the second deletes temporary output files and ends the process. The output calls prepare a
 * name prefix and an open directory beforehand, because the handler can neither allocate nor use
 * the ordinary directory functions.
 */
#include "cli/interrupt.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

namespace {

// The state a signal handler may touch: flags, and what it needs to clean up
// prepared beforehand, since it may only make async-signal-safe calls.
volatile sig_atomic_t gInterrupts = 0;
// -1 means that no output is being written.
std::atomic<int> gOutputDirectory{-1};
char gTemporaryPrefix[512] = {0};

const char kFirstNotice[] =
    "\nswardsmith: stopping after the current blade; press Ctrl-C again to quit at once\n";
const char kSecondNotice[] = "\nswardsmith: interrupted; nothing written\n";

void say(const char *text, size_t length) {
  const ssize_t ignored = write(STDERR_FILENO, text, length);
  (void)ignored;
}

// Reads the directory with the raw system call, which is safe in a handler
// where opendir and readdir are not.
void removeTemporaryFiles(int directory) {
  const size_t prefixLength = std::strlen(gTemporaryPrefix);
  if (directory < 0 || prefixLength == 0) return;
  // The kernel fills this with variable-length records that are read in place, hence the alignment
  // and the step by d_reclen.
  alignas(8) char buffer[4096];
  lseek(directory, 0, SEEK_SET);
  for (;;) {
    const long got = syscall(SYS_getdents64, directory, buffer, sizeof buffer);
    if (got <= 0) return;
    for (long offset = 0; offset < got;) {
      const auto *entry = reinterpret_cast<const dirent64 *>(buffer + offset);
      if (std::strncmp(entry->d_name, gTemporaryPrefix, prefixLength) == 0) {
        unlinkat(directory, entry->d_name, 0);
      }
      offset += entry->d_reclen;
    }
  }
}

void onInterrupt(int) {
  // SIGINT is blocked while its handler runs, so a second press cannot interrupt this update.
  gInterrupts = gInterrupts + 1;
  if (gInterrupts == 1) {
    say(kFirstNotice, sizeof kFirstNotice - 1);
    return;
  }
  removeTemporaryFiles(gOutputDirectory.load());
  say(kSecondNotice, sizeof kSecondNotice - 1);
  // Unlike exit, this runs no destructors or exit handlers, which a signal handler must not do.
  _exit(130);
}

}  // namespace

void installInterruptHandler() {
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  // System calls that can be restarted resume after the first Ctrl-C instead of failing with
  // EINTR.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
}

bool interruptRequested() { return gInterrupts > 0; }

void beginOutputWrite(const std::string &path) {
  const size_t slash = path.find_last_of('/');
  // "lawn.lwo" gives ".", "/lawn.lwo" gives "/" and "out/lawn.lwo" gives "out"; the prefix is
  // "lawn.lwo.tmp-" in all three cases.
  const std::string directory = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp-";
  if (prefix.size() >= sizeof gTemporaryPrefix) return;
  // The prefix is complete before the descriptor is stored; until then the handler sees -1 and
  // deletes nothing.
  std::memcpy(gTemporaryPrefix, prefix.c_str(), prefix.size() + 1);
  gOutputDirectory.store(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

void endOutputWrite() {
  // Swapped to -1 before closing, so the handler cannot pick up a closed descriptor.
  const int directory = gOutputDirectory.exchange(-1);
  if (directory >= 0) close(directory);
  gTemporaryPrefix[0] = '\0';
}
