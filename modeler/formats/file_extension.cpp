/*
 * Finds a path's extension by comparing the positions of its last dot and last slash.
 */
#include "formats/file_extension.h"

#include <algorithm>
#include <cctype>

std::string lowerExtension(const std::string &path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  // In "models.v2/tree" the last dot (6) comes before the slash (9), so the result is "".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string extension = path.substr(dot);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}
