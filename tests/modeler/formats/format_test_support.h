// Helpers shared by the file format tests: a scratch directory, raw file
// bytes and polygons added from a list of corners.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "scene/scene.h"

// The end-to-end tests have a ScratchDirectory of their own in the same test
// program; the inline namespace keeps the two classes apart at link time
// while both stay unqualified where they are used.
inline namespace format_testing {

// A fresh directory under the system's temporary directory, removed with its content.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "swardsmith-XXXXXX").string();
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string file(const std::string &name) const { return path_ + "/" + name; }
  // Every entry's name, to find temporary files left behind.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(path_)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

 private:
  std::string path_;
};

}  // namespace format_testing

inline std::vector<uint8_t> fileBytes(const std::string &path) {
  std::ifstream stream(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

inline void writeText(const std::string &path, const std::string &text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline void addPolygon(Layer &layer, LWID type, std::initializer_list<uint32_t> corners,
                       int32_t surface) {
  layer.addPolygon(type, std::data(corners), static_cast<uint32_t>(corners.size()), surface);
}
