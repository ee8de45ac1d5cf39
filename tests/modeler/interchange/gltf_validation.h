// Runs scripts/validate-gltf.sh (the Khronos glTF validator from npm) on a
// file. Header-only so that the end-to-end tests can use it too.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

struct GltfValidation {
  bool available = false;  // false: no node or npm here, or the install failed
  bool clean = false;      // no errors and no warnings
  std::string report;
};

inline GltfValidation validateGltf(const std::string &path) {
  const std::string script = SWARDSMITH_TEST_DATA "/../../scripts/validate-gltf.sh";
  GltfValidation result;
  std::FILE *pipe = popen(("'" + script + "' '" + path + "' 2>&1").c_str(), "r");
  if (!pipe) return result;
  char chunk[4096];
  while (size_t read = std::fread(chunk, 1, sizeof(chunk), pipe)) result.report.append(chunk, read);
  const int status = pclose(pipe);
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.available = code != 2;
  result.clean = code == 0 && result.report.find(": 0 errors, 0 warnings") != std::string::npos;
  return result;
}
