// Reading a whole input file into memory, for the readers that parse from bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Opens path for reading only when it is a regular file: a FIFO, a device or
// a directory is refused before anything waits on it or reads from it.
// Returns the descriptor, or -1 with error reading "path: problem".
int openRegularFile(const std::string &path, std::string &error);

// Reads the regular file at path. On failure error reads "path: problem".
bool readFileBytes(const std::string &path, std::vector<uint8_t> &bytes, std::string &error);

// The UTF-8 byte-order mark some editors put at the start of a text file.
inline constexpr char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";
// How many bytes of a text file's start are its byte-order mark: 3 or 0.
size_t byteOrderMarkLength(const uint8_t *data, size_t size);
