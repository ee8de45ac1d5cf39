// Reading a whole input file into memory, for the readers that parse from bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads the regular file at path. On failure error reads "path: problem".
bool readFileBytes(const std::string &path, std::vector<uint8_t> &bytes, std::string &error);
