// Caps a (child) process's address space a little above what it uses now,
// for tests of what running out of memory does.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

// The address space in use now, from /proc.
inline uint64_t addressSpaceInUse() {
  unsigned long long pages = 0;
  std::FILE *statm = std::fopen("/proc/self/statm", "r");
  if (statm && std::fscanf(statm, "%llu", &pages) != 1) pages = 0;
  if (statm) std::fclose(statm);
  return pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

// False when the system refuses the cap.
inline bool capAddressSpace(uint64_t extra) {
  const rlim_t cap = addressSpaceInUse() + extra;
  const rlimit limit{cap, cap};
  return setrlimit(RLIMIT_AS, &limit) == 0;
}
