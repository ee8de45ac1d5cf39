/*
 * Reads one mesh file and prints a summary of its layers to standard output, without running the
 * grass tool. After a successful read, --quiet stops at once; otherwise the format and unit come
 * first and then each layer in file order. A layer's polygons are counted by type and surface in
 * one pass, and its maps are sorted by type into three lists. The note about an ignored up axis
 * goes to standard error, which keeps it out of piped output.
 */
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
its own up axis (FBX, Collada) turned Y up; --up z turns a Z-up file that
does not say so (OBJ, PLY, STL) and is ignored, with a note, for the formats
that define or state their axis (LWO2, glTF, FBX, Collada). An LWO2 layer
holds at most 16777216 points: a bigger one is written as that layer followed
by its continuations, named after it with (2), (3) and so on, each with the
first as its parent. Weight and UV maps have a line each; maps of any other
type (the "blade_root" of grow --blade-attributes, morphs, colours) follow as
other maps with their type and values per point.

Examples:
  swardsmith info ground.lwo
  swardsmith info lawn.obj
  swardsmith info scan.ply --up z
  swardsmith info -q upload.fbx && echo readable

Exit status: 0 done, 1 the file cannot be read, 2 wrong command line.)";

std::string quoted(const std::string &text) { return "\"" + text + "\""; }

// A tag outside the scene's table counts as "Default": with two tags, 0 and 1 give their names
// while -1 and 2 do not. Such polygons are counted together with a surface really named "Default".
std::string surfaceName(const Scene &scene, const ScenePolygon &polygon) {
  const int32_t tag = polygon.surfaceTag;
  return tag >= 0 && size_t(tag) < scene.tags.size() ? scene.tagName(tag) : "Default";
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

// A linear search in a vector keeps the order of first appearance that countedList prints, which a
// sorted map would lose. The keys a, b, a give (a, 2), (b, 1). The cost per polygon grows with the
// number of different keys.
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

// countedList takes a plain function pointer, so each key type needs a function with exactly this
// form of signature.
std::string typeText(const LWID &type) { return lwidText(type); }
std::string nameText(const std::string &name) { return quoted(name); }

// Must accept exactly the types that have a line of their own in printLayer; otherwise a map would
// be listed twice or not at all.
bool isNamedMapType(LWID type) { return type == LWVMAP_WGHT || type == LWVMAP_TXUV; }

// "(per polygon only)", and for a map of a type without a line of its own
// "(ROOT, 3 values)"; "" for a plain weight or UV map.
template <typename Map>
std::string mapNote(const Map &map, bool perPolygonOnly) {
  // The parts are collected first so that one pair of brackets holds them all. A ROOT map with 3
  // values held only per polygon gives " (ROOT, 3 values, per polygon only)"; the leading space
  // belongs to the result, as it is appended straight to the name.
  std::vector<std::string> notes;
  if (!isNamedMapType(map.type)) {
    notes.push_back(lwidText(map.type) + ", " + std::to_string(map.dimension) +
                    (map.dimension == 1 ? " value" : " values"));
  }
  if (perPolygonOnly) notes.push_back("per polygon only");
  std::string note;
  for (const std::string &text : notes) note += (note.empty() ? " (" : ", ") + text;
  return note.empty() ? note : note + ")";
}

// The names of the layer's maps whose type keep accepts, in file order; a
// map held only per polygon is noted so.
template <typename Keep>
std::string mapNames(const Layer &layer, Keep keep) {
  std::string names;
  for (const VertexMap &map : layer.vertexMaps) {
    if (!keep(map.type)) continue;
    names += (names.empty() ? "" : ", ") + quoted(map.name) + mapNote(map, false);
  }
  for (const DiscontinuousMap &map : layer.discontinuousMaps) {
    // A map with per-vertex values under the same type and name was already listed by the loop
    // above, so skipping it here keeps each such map to one entry.
    if (!keep(map.type) || layer.findVertexMap(map.type, map.name)) continue;
    names += (names.empty() ? "" : ", ") + quoted(map.name) + mapNote(map, true);
  }
  return names;
}

std::string namesOrNone(const std::string &names) { return names.empty() ? "none" : names; }

std::string boundsText(const Layer &layer) {
  const Bounds bounds = layerBounds(layer);
  // Returns before min and max are read, since a layer without points has no extent to show.
  if (bounds.empty) return "none (no points)";
  // %g prints at most 13 characters per number, as in -1.23457e-308; six of them and the 22
  // characters between make 100, which fits. Adding text or digits to the format means checking
  // this size again.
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
  // Only a negative parent means there is none; a parent numbered 0 is shown.
  const std::string parent =
      layer.parent >= 0 ? ", parent [" + std::to_string(layer.parent) + "]" : std::string();
  // The c_str() pointers of the quoted name and the type list belong to temporaries that live
  // until the end of this statement. Moving them into pointer variables beforehand would leave
  // them dangling.
  std::printf("  layer %zu [%d]%s%s%s: %zu points, %zu polygons%s\n", position, layer.number,
              layer.name.empty() ? "" : " ", layer.name.empty() ? "" : quoted(layer.name).c_str(),
              parent.c_str(), layer.points.size(), layer.polygons.size(),
              types.empty() ? "" : (" (" + countedList(types, typeText) + ")").c_str());
  std::printf("    bounding box: %s\n", boundsText(layer).c_str());
  if (const std::string warning = sidewaysWarning(layer, fileName); !warning.empty()) {
    std::printf("    %s\n", warning.c_str());
  }
  // Every polygon adds a surface, if only "Default", so this line is missing just when the layer
  // has no polygons.
  if (!surfaces.empty()) std::printf("    surfaces: %s\n", countedList(surfaces, nameText).c_str());
  const std::string weights = mapNames(layer, [](LWID type) { return type == LWVMAP_WGHT; });
  const std::string uvs = mapNames(layer, [](LWID type) { return type == LWVMAP_TXUV; });
  std::printf("    weight maps: %s\n", namesOrNone(weights).c_str());
  std::printf("    UV maps: %s\n", namesOrNone(uvs).c_str());
  // Unlike weight and UV maps, which print "none", this line is left out when there is nothing to
  // list.
  if (const std::string others = mapNames(layer, [](LWID type) { return !isNamedMapType(type); });
      !others.empty()) {
    std::printf("    other maps: %s\n", others.c_str());
  }
}

}  // namespace

// No check is attached to the file name, so a missing or unreadable file passes the parser and
// ends with status 1 from runInfo, not with the usage status 2.
CLI::App *addInfoCommand(CLI::App &app, InfoOptions &options) {
  CLI::App *info = app.add_subcommand(
      "info", "Show a file's layers, point and polygon counts, surfaces and vertex maps");
  info->add_option("file", options.input, "Mesh file (.lwo, .obj, ...)")->type_name("FILE")->required();
  addUpOption(*info, options.up);
  info->add_flag("-q,--quiet", options.quiet,
                 "Print only errors: the exit status says whether the file reads")
      ->group("General");
  // The format list is built at run time, so the help follows the supported formats without an
  // edit here.
  info->footer(std::string(kInfoFooter) + "\n\n" + describeSupportedFormats());
  return info;
}

int runInfo(const InfoOptions &options) {
  Scene scene;
  std::string error;
  SceneRead read;
  // Both modes go through this same full read, so the status of --quiet agrees with that of the
  // complete listing. The format in read is used only after it succeeds.
  if (!readInputScene(options.input, options.up, scene, read, error)) {
    printError(error);
    return kExitFailure;
  }
  // Comes before the axis note, so a readable file gives no note or listing in quiet mode.
  if (options.quiet) return kExitOk;
  if (const std::string note = ignoredUpNote(options.input, read); !note.empty()) {
    std::fprintf(stderr, "swardsmith: %s\n", note.c_str());
  }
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
