#include "cli/interrupt.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>

#include "formats/atomic_file.h"

namespace {

// The state a signal handler may touch: flags and a name prepared
// beforehand, since it may only make async-signal-safe calls.
volatile sig_atomic_t gInterrupts = 0;
volatile sig_atomic_t gWriting = 0;
char gOutput[4096] = {0};

void say(const char *text) {
  const ssize_t ignored = write(STDERR_FILENO, text, std::strlen(text));
  (void)ignored;
}

// The file named by beginOutputWrite; a write no command named is "the output".
const char *outputName() { return gOutput[0] ? gOutput : "the output"; }

const char *causeOf(int signal) {
  switch (signal) {
    case SIGTERM:
      return "terminated";
    case SIGHUP:
      return "hung up";
    default:
      return "interrupted";
  }
}

[[noreturn]] void quit(int signal) {
  say("\nswardsmith: ");
  say(causeOf(signal));
  switch (abandonWriteInProgress()) {
    case AbandonedWrite::removed:
      say("; nothing written, ");
      say(outputName());
      say(" is as it was\n");
      break;
    case AbandonedWrite::replaced:
      say(" after ");
      say(outputName());
      say(" was written in full\n");
      break;
    case AbandonedWrite::none:
      say("; nothing written\n");
      break;
  }
  _exit(128 + signal);
}

void onInterrupt(int signal) {
  gInterrupts = gInterrupts + 1;
  if (gInterrupts > 1) quit(signal);
  if (gWriting) {
    say("\nswardsmith: finishing the write of ");
    say(outputName());
    say("; press Ctrl-C again to stop it and leave the file as it was\n");
  } else {
    say("\nswardsmith: stopping after the current blade; the blades made so far will be "
        "written; press Ctrl-C again to quit at once, writing nothing\n");
  }
}

void install(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  sigaddset(&action.sa_mask, SIGHUP);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

}  // namespace

void installInterruptHandler() {
  install(SIGINT, onInterrupt);
  install(SIGTERM, quit);
  install(SIGHUP, quit);
  // A write past the file size limit then fails with its reason and is
  // cleaned up like any failed write, instead of killing the process.
  std::signal(SIGXFSZ, SIG_IGN);
}

bool interruptRequested() { return gInterrupts > 0; }

void beginOutputWrite(const std::string &path) {
  const size_t length = std::min(path.size(), sizeof gOutput - 1);
  std::memcpy(gOutput, path.data(), length);
  gOutput[length] = '\0';
  gWriting = 1;
}

void endOutputWrite() { gWriting = 0; }
