/*
 * Declares the options that commands share and brings a tool session from loading the module to
 * the point where a command can use it. startTool sets the order: open the session, set the scene,
 * activate the tool, then apply the preset, the density map and the setting flags, so that a later
 * step overrides an earlier one. The scene helpers hand their errors back as text, and startTool
 * prints them and picks the exit status. ToolRun carries the session, the scene's name, its
 * handedness and the reading notes between the steps.
 */
#include "cli/tool_run.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <set>

#include "cli/exit_codes.h"
#include "cli/scene_files.h"
#include "formats/demo_scene.h"
#include "services/control_help.h"
#include "services/terminal_progress.h"

namespace {

// Stands in for the surface name of a polygon without a valid tag, so "--select-surface Default"
// also picks such polygons.
const char kDefaultSurface[] = "Default";

// The names a and b come out as "a", "b" with their quotes. An empty list gives an empty string,
// so callers word that case themselves.
std::string quotedNames(const std::vector<std::string> &names) {
  std::string list;
  for (const std::string &name : names) list += (list.empty() ? "\"" : ", \"") + name + "\"";
  return list;
}

std::string surfaceOf(const Scene &scene, const ScenePolygon &polygon) {
  const int32_t tag = polygon.surfaceTag;
  return tag >= 0 && size_t(tag) < scene.tags.size() ? scene.tagName(tag) : kDefaultSurface;
}

// The surfaces of the layer in the order they first appear.
std::vector<std::string> surfacesOf(const Scene &scene, const Layer &layer) {
  std::vector<std::string> names;
  for (const ScenePolygon &polygon : layer.polygons) {
    const std::string name = surfaceOf(scene, polygon);
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return names;
}

// Checks every wanted name before touching a polygon, so a wrong name leaves the selection as it
// was. On success each polygon's flag is rewritten, which deselects surfaces that were not named.
// An empty wanted list would deselect the whole layer, so loadScene calls this only when names
// were given.
bool selectSurfaces(Scene &scene, Layer &layer, const std::vector<std::string> &wanted,
                    const std::string &sceneName, std::string &error) {
  const std::vector<std::string> present = surfacesOf(scene, layer);
  for (const std::string &name : wanted) {
    if (std::find(present.begin(), present.end(), name) != present.end()) continue;
    error = sceneName + ": the foreground layer has no surface \"" + name + "\"; its surfaces: " +
            (present.empty() ? std::string("none") : quotedNames(present));
    return false;
  }
  const std::set<std::string> chosen(wanted.begin(), wanted.end());
  for (ScenePolygon &polygon : layer.polygons) {
    polygon.selected = chosen.count(surfaceOf(scene, polygon)) > 0;
  }
  return true;
}

// Every layer of a file as one layer: the template needs only its geometry.
Layer mergedLayers(const Scene &scene) {
  // Corner indices count from the start of their own layer, so each layer's corners are shifted by
  // the number of points merged before it. If the first layer has 4 points, corner 0 of the second
  // becomes 4. The offset must be taken before the layer's own points are added. Surface tags and
  // vertex maps are left behind.
  Layer merged;
  merged.number = 1;
  std::vector<uint32_t> corners;
  for (const Layer &layer : scene.layers) {
    const uint32_t offset = static_cast<uint32_t>(merged.points.size());
    for (const Position &p : layer.points) merged.addPoint(p);
    for (const ScenePolygon &polygon : layer.polygons) {
      const uint32_t *source = layer.cornersOf(polygon);
      corners.assign(source, source + polygon.cornerCount);
      for (uint32_t &corner : corners) corner += offset;
      merged.addPolygon(polygon.type, corners.data(), polygon.cornerCount, kNoTag);
    }
  }
  return merged;
}

// Turns a position counted from 1 into an index counted from 0: position 2 of 3 gives index 1. On
// failure index keeps its value, and the message gives the valid range unless the file has no
// layers.
bool layerIndex(const Scene &scene, int position, const char *flag, const std::string &sceneName,
                int &index, std::string &error) {
  const int count = static_cast<int>(scene.layers.size());
  if (position < 1 || position > count) {
    error = sceneName + ": " + flag + " " + std::to_string(position) + ": the file has " +
            std::to_string(count) + (count == 1 ? " layer" : " layers") +
            (count ? " (1 to " + std::to_string(count) + ")" : "");
    return false;
  }
  index = position - 1;
  return true;
}

// Notes are gathered here and printed by startTool once the whole scene has loaded, so a failed
// load prints its error alone.
void keepReadNote(ToolRun &run, const std::string &path, const SceneRead &read) {
  if (std::string note = ignoredUpNote(path, read); !note.empty()) {
    run.readNotes.push_back(std::move(note));
  }
}

bool loadScene(HostSession &session, const SceneOptions &options, ToolRun &run,
               std::string &error) {
  Scene scene;
  // A reference into run, so the name set here also reaches the messages startTool makes later.
  std::string &sceneName = run.sceneName;
  if (options.input.empty()) {
    scene = makeDemoScene();
    sceneName = "the demo scene";
  } else {
    sceneName = options.input;
    SceneRead read;
    if (!readInputScene(options.input, options.up, scene, read, error)) return false;
    // The demo scene skips this and keeps ToolRun's default handedness.
    run.handedness = read.format->handedness;
    keepReadNote(run, options.input, read);
  }
  if (scene.layers.empty()) {
    error = sceneName + ": the file has no layers";
    return false;
  }
  // The foreground defaults to the first layer, and -1 means no background layer. An option value
  // of 0 means the flag was not given, so layerIndex is skipped and these defaults stand.
  int foreground = 0;
  int background = -1;
  if (options.foregroundLayer &&
      !layerIndex(scene, options.foregroundLayer, "--fg-layer", sceneName, foreground, error)) {
    return false;
  }
  if (options.backgroundLayer &&
      !layerIndex(scene, options.backgroundLayer, "--bg-layer", sceneName, background, error)) {
    return false;
  }
  if (!options.selectSurfaces.empty() &&
      !selectSurfaces(scene, scene.layers[size_t(foreground)], options.selectSurfaces, sceneName,
                      error)) {
    return false;
  }
  // The scene is moved into the session, so the surface selection has to be finished before this
  // call.
  if (!session.setScene(std::move(scene), foreground, background, error)) {
    error = sceneName + ": " + error;
    return false;
  }
  if (!options.backgroundFile.empty()) {
    Scene templateScene;
    SceneRead read;
    if (!readInputScene(options.backgroundFile, options.up, templateScene, read, error)) {
      return false;
    }
    // The ground's file decides the handedness. A template from a file of the other handedness is
    // mirrored to match it, and the ground stays as it was read.
    if (read.format->handedness != run.handedness) mirrorHandedness(templateScene);
    keepReadNote(run, options.backgroundFile, read);
    session.setBackgroundTemplate(mergedLayers(templateScene));
  }
  return true;
}

// The panel takes a choice by its index, so the name is looked up among the control's entries: a
// match on the third entry enters 2. This needs an activated session, since the entries come from
// its panel.
bool chooseDensityMap(HostSession &session, const std::string &name, const std::string &sceneName,
                      std::string &error) {
  PanelModel *panel = session.panel();
  const PanelControl *control = panel ? findControlByDataName(*panel, kDensityMapName) : nullptr;
  if (!control) {
    error = "--density-map: the tool's panel has no density map choice";
    return false;
  }
  const auto entry = std::find(control->choices.begin(), control->choices.end(), name);
  if (entry == control->choices.end()) {
    // The message lists the session's weight maps, not the control's entries.
    const std::vector<std::string> maps = session.services().objects.namesOf(LWVMAP_WGHT);
    error = sceneName + ": the foreground layer has no weight map \"" + name + "\"; " +
            (maps.empty() ? std::string("it has none") : "its weight maps: " + quotedNames(maps));
    return false;
  }
  int result = 0;
  const int32_t index = static_cast<int32_t>(entry - control->choices.begin());
  // A value counts as refused both when the call fails and when it succeeds but reports
  // LWXPRC_NONE.
  if (!setIntegerValue(*panel, control->id, index, result) || result == LWXPRC_NONE) {
    error = "--density-map: the tool did not accept \"" + name + "\"";
    return false;
  }
  return true;
}

// Has one layer without geometry, so the foreground index 0 that startTool passes with it names an
// existing layer.
Scene emptyScene() {
  Scene scene;
  scene.layers.emplace_back().number = 1;
  return scene;
}

}  // namespace

// CLI11 keeps references to these fields and fills them while parsing, so the options object must
// outlive the parse. The same holds for the other add functions here.
void addCommonOptions(CLI::App &command, CommonOptions &options) {
  command.add_option("--module", options.modulePath,
                     "The grass module to load (default: swardsmith2.so beside this program, "
                     "or in the library directory it was installed with)")
      ->type_name("PATH")
      ->group("General");
  command.add_flag("-q,--quiet", options.quiet, "Print only errors: no progress, notes or summary")
      ->group("General");
}

void addSceneOptions(CLI::App &command, SceneOptions &options) {
  command.add_option("input", options.input, "Ground mesh (.lwo, .obj, or a format the importer reads); default: the demo scene")
      ->type_name("INPUT");
  // PositiveNumber turns away 0, which the field uses for "not given".
  command.add_option("--fg-layer", options.foregroundLayer,
                     "Layer to grow on, counting from 1 as `swardsmith info` lists them (default: 1)")
      ->type_name("N")
      ->check(CLI::PositiveNumber)
      ->group("Scene");
  auto *bgLayer = command.add_option("--bg-layer", options.backgroundLayer,
                                     "Layer that holds the blade template (default: none)")
                      ->type_name("N")
                      ->check(CLI::PositiveNumber)
                      ->group("Scene");
  // Excludes --bg-layer, so the blade template comes from one place only.
  command.add_option("--background", options.backgroundFile,
                     "Another file whose geometry is the background layer (the blade template)")
      ->type_name("FILE")
      ->check(CLI::ExistingFile)
      ->excludes(bgLayer)
      ->group("Scene");
  // A vector option in CLI11 would go on taking the arguments after it. With extra arguments off,
  // "--select-surface Lawn ground.lwo" takes Lawn and leaves ground.lwo as the input.
  command.add_option("--select-surface", options.selectSurfaces,
                     "Grow only on polygons of this surface (repeatable; default: all polygons)")
      ->type_name("NAME")
      ->allow_extra_args(false)
      ->group("Scene");
  command.add_option("--density-map", options.densityMap,
                     std::string(controlHelp(kDensityMapName)) + " or use --select-surface")
      ->type_name("NAME")
      ->group("Scene");
  addUpOption(command, options.up);
}

// Fills a field of CommonOptions but is registered separately, so a command can do without the
// flag. The directory then stays empty and openSession does not change the shelf's.
void addShelfOption(CLI::App &command, CommonOptions &options) {
  command.add_option("--shelf", options.shelfDirectory,
                     "Preset shelf directory (default: $XDG_DATA_HOME/swardsmith/presets, else "
                     "~/.local/share/swardsmith/presets)")
      ->type_name("DIR")
      ->group("General");
}

void addPresetOption(CLI::App &command, std::string &preset) {
  command.add_option("--preset", preset,
                     "Start from a preset, then apply the setting flags: NAME or NAME.preset "
                     "on the shelf; a file when the value has a '/' or is a NAME.preset in the "
                     "current folder")
      ->type_name("NAME|FILE")
      ->group("Settings");
}

void printError(const std::string &message) {
  std::fprintf(stderr, "swardsmith: %s\n", message.c_str());
}

// Notes go to standard error like the errors do, which keeps them out of a command's standard
// output.
void printNote(const CommonOptions &options, const std::string &message) {
  if (!options.quiet) std::fprintf(stderr, "swardsmith: %s\n", message.c_str());
}

std::unique_ptr<HostSession> openSession(const CommonOptions &options) {
  std::string error;
  const std::string path = options.modulePath.empty() ? moduleBesideExecutable() : options.modulePath;
  std::unique_ptr<HostSession> session = HostSession::open(path, error);
  if (!session) {
    printError(error);
    return nullptr;
  }
  const bool quiet = options.quiet;
  // quiet is captured by value, so the display does not depend on the options object still
  // existing when a message arrives. Error messages are shown even when quiet.
  session->services().messages.setDisplay([quiet](const HostMessage &message) {
    if (message.error || !quiet) std::fputs(messageText(message).c_str(), stderr);
  });
  if (!options.shelfDirectory.empty()) session->services().shelf.setDirectory(options.shelfDirectory);
  return session;
}

int startTool(const ToolOptions &options, const SceneOptions *sceneOptions, ToolRun &run) {
  run.session = openSession(options.common);
  if (!run.session) return kExitFailure;
  HostSession &session = *run.session;
  std::string error;
  if (sceneOptions) {
    if (!loadScene(session, *sceneOptions, run, error)) {
      printError(error);
      return kExitFailure;
    }
    for (const std::string &note : run.readNotes) printNote(options.common, note);
    const Layer &ground = session.scene().layers[size_t(session.foregroundIndex())];
    if (const std::string warning = sidewaysWarning(ground, run.sceneName); !warning.empty()) {
      printNote(options.common, warning);
    }
  } else {
    session.setScene(emptyScene(), 0, -1, error);
  }
  // The scene is set before this call, and the panel is looked for after it. Activation can
  // succeed without giving a panel, so that is tested separately: the steps below enter their
  // values through it.
  if (!session.activate(error)) {
    printError(error);
    return kExitFailure;
  }
  if (!session.panel()) {
    printError("module " + session.module().path() + " made no panel");
    return kExitFailure;
  }
  if (sceneOptions) {
    session.settle();
    // The tool has shown why (no polygons in the foreground layer).
    if (session.services().messages.errorCount() > 0) return kExitFailure;
  }
  // The preset goes first so that the density map and the setting flags can override what it sets.
  if (!options.preset.empty() && !session.services().shelf.applyPreset(options.preset, error)) {
    printError("--preset: " + error);
    return kExitFailure;
  }
  if (sceneOptions && !sceneOptions->densityMap.empty() &&
      !chooseDensityMap(session, sceneOptions->densityMap, run.sceneName, error)) {
    printError(error);
    return kExitFailure;
  }
  std::vector<std::string> notes;
  // A value the tool's panel has no place for is a wrong command line.
  if (!applySettings(*session.panel(), options.settings.givenValues(), notes, error)) {
    printError(error);
    return kExitUsage;
  }
  for (const std::string &note : notes) printNote(options.common, "note: " + note);
  // The values entered since the first settle may have changed the result, so the session settles
  // again before the errors are counted.
  if (sceneOptions) session.settle();
  // Without a scene this is the first look at the error count, so it also covers errors from
  // activation and the preset.
  if (session.services().messages.errorCount() > 0) return kExitFailure;
  return kExitOk;
}
