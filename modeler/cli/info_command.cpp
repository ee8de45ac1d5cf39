#include <cstdio>
#include <map>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/scene_files.h"
#include "formats/supported_formats.h"

namespace {

const char kInfoFooter[] = R"(
Layers are numbered from 1 in file order, as --fg-layer and --bg-layer take
them; the file's own layer number follows in brackets, and the number of the
parent layer where there is one. Coordinates are shown in metres, Y up, as
the grass is grown on them: a file's own unit (FBX) is scaled to metres and
its own up axis (glTF, FBX, Collada) turned Y up; --up z turns a Z-up file
that does not say so (OBJ, PLY, STL). An LWO2 layer holds at most 16777216
points: a bigger one is written as that layer followed by its continuations,
named after it with (2), (3) and so on, each with the first as its parent.

Examples:
  swardsmith info ground.lwo
  swardsmith info lawn.obj
  swardsmith info scan.ply --up z
  swardsmith info -q upload.fbx && echo readable

Exit status: 0 done, 1 the file cannot be read, 2 wrong command line.)";

std::string quoted(const std::string &text) { return "\"" + text + "\""; }

std::string surfaceName(const Scene &scene, const ScenePolygon &polygon) {
  const int32_t tag = polygon.surfaceTag;
  return tag >= 0 && size_t(tag) < scene.tags.size() ? scene.tags[size_t(tag)] : "Default";
}

// "a (3), b (1)" in order of first appearance.
template <typename Key>
std::string countedList(const std::vector<std::pair<Key, size_t>> &items,
                        std::string (*text)(const Key &)) {
  std::string list;
  for (const auto &[key, count] : items) {
    list += (list.empty() ? "" : ", ") + text(key) + " (" + std::to_string(count) + ")";
  }
  return list;
}

template <typename Key>
void countInto(std::vector<std::pair<Key, size_t>> &items, const Key &key) {
  for (auto &item : items) {
    if (item.first == key) {
      ++item.second;
      return;
    }
  }
  items.push_back({key, 1});
}

std::string typeText(const LWID &type) { return lwidText(type); }
std::string nameText(const std::string &name) { return quoted(name); }

std::string mapNames(const Layer &layer, LWID type) {
  std::string names;
  for (const VertexMap &map : layer.vertexMaps) {
    if (map.type == type) names += (names.empty() ? "" : ", ") + quoted(map.name);
  }
  for (const DiscontinuousMap &map : layer.discontinuousMaps) {
    if (map.type != type || layer.findVertexMap(type, map.name)) continue;
    names += (names.empty() ? "" : ", ") + quoted(map.name) + " (per polygon only)";
  }
  return names.empty() ? "none" : names;
}

std::string boundsText(const Layer &layer) {
  const Bounds bounds = layerBounds(layer);
  if (bounds.empty) return "none (no points)";
  char text[160];
  std::snprintf(text, sizeof(text), "x %g to %g, y %g to %g, z %g to %g", bounds.min[0],
                bounds.max[0], bounds.min[1], bounds.max[1], bounds.min[2], bounds.max[2]);
  return text;
}

void printLayer(const Scene &scene, const Layer &layer, size_t position,
                const std::string &fileName) {
  std::vector<std::pair<LWID, size_t>> types;
  std::vector<std::pair<std::string, size_t>> surfaces;
  for (const ScenePolygon &polygon : layer.polygons) {
    countInto(types, polygon.type);
    countInto(surfaces, surfaceName(scene, polygon));
  }
  const std::string parent =
      layer.parent >= 0 ? ", parent [" + std::to_string(layer.parent) + "]" : std::string();
  std::printf("  layer %zu [%d]%s%s%s: %zu points, %zu polygons%s\n", position, layer.number,
              layer.name.empty() ? "" : " ", layer.name.empty() ? "" : quoted(layer.name).c_str(),
              parent.c_str(), layer.points.size(), layer.polygons.size(),
              types.empty() ? "" : (" (" + countedList(types, typeText) + ")").c_str());
  std::printf("    bounding box: %s\n", boundsText(layer).c_str());
  if (const std::string warning = sidewaysWarning(layer, fileName); !warning.empty()) {
    std::printf("    %s\n", warning.c_str());
  }
  if (!surfaces.empty()) std::printf("    surfaces: %s\n", countedList(surfaces, nameText).c_str());
  std::printf("    weight maps: %s\n", mapNames(layer, LWVMAP_WGHT).c_str());
  std::printf("    UV maps: %s\n", mapNames(layer, LWVMAP_TXUV).c_str());
}

}  // namespace

CLI::App *addInfoCommand(CLI::App &app, InfoOptions &options) {
  CLI::App *info = app.add_subcommand(
      "info", "Show a file's layers, point and polygon counts, surfaces and vertex maps");
  info->add_option("file", options.input, "Mesh file (.lwo, .obj, ...)")->type_name("FILE")->required();
  addUpOption(*info, options.up);
  info->add_flag("-q,--quiet", options.quiet,
                 "Print only errors: the exit status says whether the file reads")
      ->group("General");
  info->footer(std::string(kInfoFooter) + "\n\n" + describeSupportedFormats());
  return info;
}

int runInfo(const InfoOptions &options) {
  Scene scene;
  std::string error;
  SceneRead read;
  if (!readInputScene(options.input, options.up, scene, read, error)) {
    printError(error);
    return kExitFailure;
  }
  if (options.quiet) return kExitOk;
  std::printf("%s: %zu %s\n", options.input.c_str(), scene.layers.size(),
              scene.layers.size() == 1 ? "layer" : "layers");
  std::printf("  format: %s, %s-handed%s\n", read.format->name,
              read.format->handedness == Handedness::left ? "left" : "right",
              read.turnedUp ? ", turned Y up" : "");
  std::printf("  unit: %s\n", unitText(read).c_str());
  for (size_t i = 0; i < scene.layers.size(); ++i) {
    printLayer(scene, scene.layers[i], i + 1, options.input);
  }
  return kExitOk;
}
