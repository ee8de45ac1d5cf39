// Sets SWARDSMITH_THREADS for a scope, so that a writer's output can be
// compared across thread counts; the old value comes back afterwards.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

class ScopedWriterThreads {
 public:
  explicit ScopedWriterThreads(const char *value) {
    if (const char *old = std::getenv(kName)) old_ = old;
    if (value) {
      setenv(kName, value, 1);
    } else {
      unsetenv(kName);
    }
  }
  ~ScopedWriterThreads() {
    if (old_) {
      setenv(kName, old_->c_str(), 1);
    } else {
      unsetenv(kName);
    }
  }
  ScopedWriterThreads(const ScopedWriterThreads &) = delete;
  ScopedWriterThreads &operator=(const ScopedWriterThreads &) = delete;

 private:
  static constexpr const char *kName = "SWARDSMITH_THREADS";
  std::optional<std::string> old_;
};
