// Formats are chosen by a file name's extension, in any case.
#pragma once

#include <string>

// The extension of the file name in lower case, dot included (".lwo"), or ""
// when the last path component has none.
std::string lowerExtension(const std::string &path);
