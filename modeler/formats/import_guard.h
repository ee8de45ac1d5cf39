// Checks of a file's bytes before the Assimp importer is given them. The
// importer trusts what a file claims: it allocates the sizes and counts a
// header names, follows references to other files, and recurses as deep as a
// document nests. Each check here walks the bytes without trusting them,
// allocating nothing in proportion to a claim, and stops on the first claim
// the file cannot back.
//
// - glTF (.gltf, and the JSON chunk of a .glb): nesting at most
//   kMaxJsonDepth deep; every buffer, buffer view and accessor fits the bytes
//   it claims to live in; every `uri` a data: URI or a file in the document's
//   folder or below.
// - .glb: the header and every chunk fit the file.
// - PLY (ASCII and binary): a complete header; the body holds every element
//   the header announces, list counts included.
// - STL: a binary file's triangle count matches its size.
// - OFF: a line for every vertex and face the header counts, every face
//   corner a listed vertex.
// - Every format above: vertex coordinates are finite numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

inline constexpr int kMaxJsonDepth = 512;

struct ImportSource {
  const uint8_t *data = nullptr;
  size_t size = 0;
  std::string extension;  // lower case with its dot, ".glb"
  // The size of the regular file a reference inside the source names (the
  // reference already passed referenceProblem), or nullopt when it cannot be
  // read.
  std::function<std::optional<uint64_t>(const std::string &reference)> referencedFileSize;
};

// "" when the importer may be given the source; otherwise the problem, to
// follow "file: ".
std::string importerHazard(const ImportSource &source);

// "" when a reference inside a file (a glTF `uri`, already percent-decoded)
// names a file in the referring file's folder or below; otherwise why not.
std::string referenceProblem(const std::string &reference);

// A reference as the referring file wrote it, %XX escapes decoded; nullopt
// when an escape is malformed.
std::optional<std::string> percentDecoded(const std::string &reference);
