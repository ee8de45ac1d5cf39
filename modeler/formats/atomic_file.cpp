#include "formats/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Short, so that an output whose name is already near the system's limit of
// 255 bytes still has room for its temporary file beside it.
constexpr char kTemporaryName[] = ".swardsmith-XXXXXX";
// Links followed before giving up, as the system does.
constexpr int kMaxLinkHops = 40;

// The write in progress, for a signal handler: only plain values it may
// read, and a directory descriptor so that removing needs no path.
enum Stage : int { kIdle, kWriting, kRenaming, kRenamed };
std::atomic<int> gStage{kIdle};
std::atomic<int> gDirectory{-1};
char gTemporary[sizeof kTemporaryName] = {0};

// "a/b" gives "a", "/b" gives "/" and "b" gives ".".
std::string directoryOf(const std::string &path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseNameOf(const std::string &path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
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

const char *kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// The file a write to path lands in: the end of a chain of symbolic links,
// which need not exist yet.
bool followLinks(const std::string &path, std::string &target, std::string &problem) {
  target = path;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat status {};
    if (lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return true;
    std::vector<char> link(PATH_MAX + 1);
    const ssize_t length = readlink(target.c_str(), link.data(), link.size() - 1);
    if (length < 0) {
      problem = systemError("cannot read the symbolic link");
      return false;
    }
    const std::string next(link.data(), static_cast<size_t>(length));
    target = next.front() == '/' ? next : directoryOf(target) + "/" + next;
  }
  errno = ELOOP;
  problem = systemError("cannot follow the symbolic link");
  return false;
}

// The target resolved, and what is there now (exists false when nothing).
struct OutputTarget {
  std::string path;
  bool exists = false;
  struct stat status {};
};

bool examineTarget(const std::string &path, OutputTarget &target, std::string &problem) {
  if (!followLinks(path, target.path, problem)) return false;
  if (stat(target.path.c_str(), &target.status) != 0) {
    if (errno == ENOENT) return true;
    problem = systemError("cannot examine the file");
    return false;
  }
  target.exists = true;
  if (!S_ISREG(target.status.st_mode)) {
    problem = std::string("is ") + kindOf(target.status.st_mode) + ", not a file to write";
    return false;
  }
  return true;
}

// A new temporary file in directory, its name (without the directory) in name.
int createTemporary(const std::string &directory, std::string &name, std::string &problem) {
  std::string pattern = directory + "/" + kTemporaryName;
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const int descriptor = mkostemp(buffer.data(), O_CLOEXEC);
  if (descriptor < 0) {
    problem = systemError(("cannot create a file in " + directory).c_str());
    return -1;
  }
  name = baseNameOf(buffer.data());
  return descriptor;
}

// A replaced file keeps its permissions and, where the system allows it, its owner.
void takeModeOf(int descriptor, const OutputTarget &target) {
  if (!target.exists) {
    fchmod(descriptor, newFileMode());
    return;
  }
  if (fchown(descriptor, target.status.st_uid, target.status.st_gid) != 0) {
    // Only root may give a file away; the new file is then the writer's own.
  }
  fchmod(descriptor, target.status.st_mode & 07777);
}

// Flushes, syncs and closes; the stream's error flag reports failed writes of the body.
bool finishFile(std::FILE *file, std::string &problem) {
  bool ok = true;
  if (std::fflush(file) != 0) {
    problem = systemError("cannot write");
    ok = false;
  } else if (std::ferror(file)) {
    problem = "cannot write";
    ok = false;
  } else if (fsync(fileno(file)) != 0) {
    problem = systemError("cannot sync to disk");
    ok = false;
  }
  if (std::fclose(file) != 0 && ok) {
    problem = systemError("cannot close");
    ok = false;
  }
  return ok;
}

bool runBody(const std::function<bool(std::FILE *, std::string &)> &writeBody, std::FILE *file,
             std::string &problem) {
  try {
    if (writeBody(file, problem)) return true;
  } catch (const std::bad_alloc &) {
    problem = "not enough memory to write the file";
    return false;
  }
  if (problem.empty()) problem = "the write was abandoned";
  return false;
}

// Published for abandonWriteInProgress while the temporary file exists.
void publishWrite(const std::string &directory, const std::string &name) {
  std::memcpy(gTemporary, name.c_str(), name.size() + 1);
  gDirectory.store(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  gStage.store(kWriting);
}

// A replaced target stays reported as replaced until the next write starts,
// so that a signal just after the write says what happened.
void withdrawWrite(bool replaced) {
  const int directory = gDirectory.load();
  // A rename is durable only once the directory entry is on disk too.
  if (directory >= 0) fsync(directory);
  gStage.store(replaced ? kRenamed : kIdle);
  gDirectory.store(-1);
  if (directory >= 0) close(directory);
}

}  // namespace

bool writeFileAtomically(const std::string &path,
                         const std::function<bool(std::FILE *, std::string &error)> &writeBody,
                         std::string &error) {
  gStage.store(kIdle);
  OutputTarget target;
  std::string problem;
  if (!examineTarget(path, target, problem)) {
    error = path + ": " + problem;
    return false;
  }
  const std::string directory = directoryOf(target.path);
  std::string name;
  // No signal may end the process between creating the file and publishing its name.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  const int descriptor = createTemporary(directory, name, problem);
  if (descriptor >= 0) publishWrite(directory, name);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (descriptor < 0) {
    error = path + ": " + problem;
    return false;
  }
  const std::string temporary = directory + "/" + name;
  takeModeOf(descriptor, target);
  std::FILE *file = fdopen(descriptor, "wb");
  bool ok = file != nullptr;
  if (!ok) {
    problem = systemError("cannot open the temporary file");
    close(descriptor);
  } else if (!runBody(writeBody, file, problem)) {
    std::fclose(file);
    ok = false;
  } else {
    ok = finishFile(file, problem);
  }
  if (ok) {
    gStage.store(kRenaming);
    ok = std::rename(temporary.c_str(), target.path.c_str()) == 0;
    if (!ok) problem = systemError("cannot replace the file");
    gStage.store(ok ? kRenamed : kWriting);
  }
  if (!ok) unlink(temporary.c_str());
  withdrawWrite(ok);
  if (!ok) error = path + ": " + problem;
  return ok;
}

// Asks the system rather than creating a probe file, which another process
// watching the folder could take for a write.
bool checkOutputWritable(const std::string &path, std::string &error) {
  OutputTarget target;
  std::string problem;
  if (examineTarget(path, target, problem)) {
    const std::string directory = directoryOf(target.path);
    if (faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) == 0) return true;
    problem = systemError(("cannot create a file in " + directory).c_str());
  }
  error = path + ": " + problem;
  return false;
}

AbandonedWrite abandonWriteInProgress() {
  const int stage = gStage.load();
  if (stage == kRenamed) return AbandonedWrite::replaced;
  const int directory = gDirectory.load();
  if (stage == kIdle || directory < 0) return AbandonedWrite::none;
  if (unlinkat(directory, gTemporary, 0) == 0) return AbandonedWrite::removed;
  // The rename won the race: the temporary name is gone because it is the target now.
  return stage == kRenaming ? AbandonedWrite::replaced : AbandonedWrite::none;
}
