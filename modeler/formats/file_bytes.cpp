/*
 * Sizes the buffer from the file's status and then reads until it is full, turning each failure
 * into a message and a false result.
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

}  // namespace

bool readFileBytes(const std::string &path, std::vector<uint8_t> &bytes, std::string &error) {
  const int descriptor = open(path.c_str(), O_RDONLY);
  if (descriptor < 0) return fail(path, std::string("cannot open: ") + std::strerror(errno), error);
  struct stat status {};
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(descriptor);
    return fail(path, "not a regular file", error);
  }
  bytes.resize(static_cast<size_t>(status.st_size));
  size_t done = 0;
  while (done < bytes.size()) {
    // read may return fewer bytes than asked, so each round continues at done; a signal that
    // interrupts it before any data just repeats the round.
    const ssize_t got = read(descriptor, bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    // Zero means the end came before the size that fstat reported.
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
