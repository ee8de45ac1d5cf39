/*
 * Picks a scene reader or writer by the path's extension and forwards the call to it. Two constant
 * tables pair extensions with functions; findFormat searches them, and unsupported builds the
 * error from the same table, so the message cannot drift from what is accepted. Errors of the
 * chosen function reach the caller unchanged.
 */
#include "formats/scene_io.h"

#include <algorithm>
#include <cctype>

#include "formats/lwo2_reader.h"
#include "formats/lwo2_writer.h"
#include "formats/obj_reader.h"
#include "formats/obj_writer.h"
#include "formats/file_extension.h"

namespace {

using SceneReader = bool (*)(const std::string &, Scene &, std::string &);
using SceneWriter = bool (*)(const std::string &, const Scene &, std::string &);

struct ReadFormat {
  const char *extension;
  SceneReader read;
};

struct WriteFormat {
  const char *extension;
  SceneWriter write;
};

constexpr ReadFormat kReadFormats[] = {{".lwo", readLwo2File}, {".obj", readObjFile}};
constexpr WriteFormat kWriteFormats[] = {{".lwo", writeLwo2File}, {".obj", writeObjFile}};

// The comparison is exact, so callers pass the extension through lowerExtension first. The result
// points into the constant table and stays valid; null means no match.
template <typename Format, size_t Count>
const Format *findFormat(const Format (&formats)[Count], const std::string &extension) {
  for (const Format &format : formats) {
    if (extension == format.extension) return &format;
  }
  return nullptr;
}

// Returns false in every case, so that a caller can return it directly. Reading "a.stl" gives:
// a.stl: cannot read ".stl" files; supported: .lwo, .obj.
template <typename Format, size_t Count>
bool unsupported(const Format (&formats)[Count], const std::string &path, const char *action,
                 std::string &error) {
  std::string supported;
  for (const Format &format : formats) {
    supported += (supported.empty() ? "" : ", ") + std::string(format.extension);
  }
  const std::string extension = lowerExtension(path);
  error = path + ": cannot " + action + " " +
          (extension.empty() ? std::string("a file without an extension")
                             : "\"" + extension + "\" files") +
          "; supported: " + supported;
  return false;
}

}  // namespace

bool readSceneFile(const std::string &path, Scene &scene, std::string &error) {
  const ReadFormat *format = findFormat(kReadFormats, lowerExtension(path));
  if (!format) return unsupported(kReadFormats, path, "read", error);
  return format->read(path, scene, error);
}

bool writeSceneFile(const std::string &path, const Scene &scene, std::string &error) {
  const WriteFormat *format = findFormat(kWriteFormats, lowerExtension(path));
  if (!format) return unsupported(kWriteFormats, path, "write", error);
  return format->write(path, scene, error);
}
