/*
 * Reads whole regular files into memory, turning failures into messages that begin with the path.
 * openRegularFile settles what kind of file it has and hands over a descriptor, which
 * readFileBytes then sizes, reads to the end and closes.
 */
#include "formats/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

bool fail(const std::string &path, const std::string &problem, std::string &error) {
  error = path + ": " + problem;
  return false;
}

const char *kindOfFile(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "a special file";
}

}  // namespace

// The caller owns the returned descriptor and must close it; a refusal after a successful open
// closes it here.
int openRegularFile(const std::string &path, std::string &error) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    fail(path, std::string("cannot open: ") + std::strerror(errno), error);
    return -1;
  }
  struct stat status {};
  // fstat examines the file already open, so the answer holds for this descriptor even if the path
  // is replaced meanwhile.
  if (fstat(descriptor, &status) != 0) {
    fail(path, std::string("cannot examine: ") + std::strerror(errno), error);
    close(descriptor);
    return -1;
  }
  if (!S_ISREG(status.st_mode)) {
    close(descriptor);
    fail(path, std::string(kindOfFile(status.st_mode)) + ", not a regular file: refused", error);
    return -1;
  }
  // O_NONBLOCK was needed only for the open itself, so it is cleared again for the caller's reads.
  const int flags = fcntl(descriptor, F_GETFL);
  if (flags >= 0) fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
  return descriptor;
}

bool readFileBytes(const std::string &path, std::vector<uint8_t> &bytes, std::string &error) {
  const int descriptor = openRegularFile(path, error);
  if (descriptor < 0) return false;
  struct stat status {};
  fstat(descriptor, &status);
  bytes.resize(static_cast<size_t>(status.st_size));
  size_t done = 0;
  // read may return fewer bytes than asked for, so the loop continues from done; a return of 0
  // before the expected size means the file became shorter.
  while (done < bytes.size()) {
    const ssize_t got = read(descriptor, bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      const std::string problem =
          got < 0 ? std::string("cannot read: ") + std::strerror(errno) : "the file shrank while read";
      close(descriptor);
      return fail(path, problem, error);
    }
    done += static_cast<size_t>(got);
  }
  close(descriptor);
  return true;
}

size_t byteOrderMarkLength(const uint8_t *data, size_t size) {
  return size >= 3 && std::memcmp(data, kUtf8ByteOrderMark, 3) == 0 ? 3 : 0;
}
