/*
 * Draws the scene and the tool's wireframe preview into a .png or .svg file. The command's
 * validators refuse a bad file name, view or size while the command line is parsed, before any
 * work starts. runPreview then checks the output, starts the tool, collects the preview lines from
 * the session, and renders them with the layers that pictureScene picks. An interrupt seen after
 * the drawing step ends the run before the output is written.
 */
#include <algorithm>
#include <charconv>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/interrupt.h"
#include "cli/scene_files.h"
#include "formats/atomic_file.h"
#include "services/terminal_progress.h"
#include "view/preview_picture.h"

namespace {

const char kPreviewFooter[] = R"(
Draws the ground (foreground layer), the template (background layer) and the
tool's live wireframe preview: the "Preview grasses" blades placed with one
iteration, as the viewports show them while the tool is active. Nothing is
added to the mesh.

Examples:
  swardsmith preview -o demo-preview.png
  swardsmith preview ground.lwo -o top.svg --view top --size 800x800
  swardsmith preview ground.lwo -o bend.png --preview-grass-count 40 --bend 80%

Exit status: 0 done, 1 failed, 2 wrong command line, 130 cancelled with Ctrl-C.)";

constexpr int kMaxSide = 8192;

// Takes two whole numbers around an x or X, each from 16 to kMaxSide. For "800x600" the x is at 3,
// so the width is read from the first three characters and the height from the rest. Both reads
// must stop exactly at their end, so "800x600px" and "800 x 600" fail. The outputs may be changed
// even when the result is false.
bool parseSize(const std::string &text, int &width, int &height) {
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  const char *begin = text.data();
  const char *end = begin + text.size();
  const auto w = std::from_chars(begin, begin + x, width);
  const auto h = std::from_chars(begin + x + 1, end, height);
  return w.ec == std::errc() && w.ptr == begin + x && h.ec == std::errc() && h.ptr == end &&
         width >= 16 && height >= 16 && width <= kMaxSide && height <= kMaxSide;
}

bool pictureName(const std::string &path) {
  const std::string extension = lowerExtension(path);
  return extension == ".png" || extension == ".svg";
}

// The picture draws layers by their numbers; a template from another file
// joins a copy of the scene under a number of its own.
struct PictureScene {
  Scene copy;
  // Points at the session's own scene, or at copy when a template from another file had to be
  // added.
  const Scene *scene = nullptr;
  int foreground = 0;
  // Stays -1 when there is no template to draw.
  int background = -1;
};

PictureScene pictureScene(HostSession &session) {
  PictureScene picture;
  const Scene &scene = session.scene();
  picture.scene = &scene;
  picture.foreground = scene.layers[size_t(session.foregroundIndex())].number;
  // An index of 0 or more means the template is already a layer of this scene, so its number is
  // enough and nothing is copied.
  if (session.backgroundIndex() >= 0) {
    picture.background = scene.layers[size_t(session.backgroundIndex())].number;
  } else if (const Layer *templateLayer = session.backgroundLayer()) {
    picture.copy = scene;
    int number = 0;
    // One past the highest number in use, so the added layer cannot be mistaken for another:
    // layers 0, 1 and 4 give 5.
    for (const Layer &layer : scene.layers) number = std::max(number, layer.number + 1);
    Layer &added = picture.copy.layers.emplace_back(*templateLayer);
    added.number = number;
    picture.scene = &picture.copy;
    picture.background = number;
  }
  return picture;
}

}  // namespace

CLI::App *addPreviewCommand(CLI::App &app, PreviewOptions &options) {
  CLI::App *preview =
      app.add_subcommand("preview", "Draw the scene and the tool's wireframe preview as a picture");
  addSceneOptions(*preview, options.tool.scene);
  preview->add_option("-o,--output", options.output, "Picture file: .png or .svg")
      ->type_name("FILE")
      ->required()
      ->check(CLI::Validator(
          [](std::string &path) {
            // An empty string tells CLI11 the value is good; any other text becomes the error
            // message of a wrong command line.
            return pictureName(path) ? std::string()
                                     : "\"" + path + "\": the picture must be a .png or .svg file";
          },
          "", ""));
  preview->add_option("--view", options.view, "perspective, top, front or right")
      ->check(CLI::IsMember({"perspective", "top", "front", "right"}))
      ->capture_default_str();
  preview->add_option("--size", options.size, "Picture size in pixels, 16 to 8192 each way")
      ->type_name("WxH")
      ->check(CLI::Validator(
          [](std::string &text) {
            int w = 0, h = 0;
            return parseSize(text, w, h) ? std::string()
                                         : "\"" + text + "\" is not a size like 1024x768";
          },
          "", ""))
      ->capture_default_str();
  addPresetOption(*preview, options.tool.preset);
  options.tool.settings.addTo(*preview);
  addShelfOption(*preview, options.tool.common);
  addCommonOptions(*preview, options.tool.common);
  preview->footer(kPreviewFooter);
  return preview;
}

int runPreview(const PreviewOptions &options) {
  installInterruptHandler();
  std::string error;
  // Checked before the tool starts, so an unwritable output fails at once and not after the
  // drawing.
  if (!checkOutputWritable(options.output, error)) {
    printError(error);
    return kExitFailure;
  }
  TerminalProgress progress(standardErrorIsTerminal() && !options.tool.common.quiet,
                            interruptRequested);
  ToolRun run;
  if (const int status = startTool(options.tool, &options.tool.scene, run); status != kExitOk) {
    return status;
  }
  HostSession &session = *run.session;
  session.setProgressView(&progress);
  const std::vector<PreviewLine> lines = session.drawPreview();
  // The progress view is a local of this function, so the session lets go of it as soon as the
  // drawing is done.
  session.setProgressView(nullptr);
  // An interrupt may have cut the drawing short, so the lines are dropped here, before the output
  // write begins.
  if (interruptRequested()) {
    printError("cancelled; nothing written");
    return kExitCancelled;
  }
  int width = 0, height = 0;
  // The result is not checked because a size given on the command line has already passed this
  // same parser in the option's validator.
  parseSize(options.size, width, height);
  const PictureScene picture = pictureScene(session);
  beginOutputWrite(options.output);
  const bool written = renderPreviewPicture(options.output, *picture.scene, picture.foreground,
                                            picture.background, lines,
                                            parseViewKind(options.view).value_or(ViewKind::perspective),
                                            width, height, error);
  // Ends the bracket opened by beginOutputWrite whether or not the picture was written; the result
  // is looked at only afterwards.
  endOutputWrite();
  // Finished only after rendering, since the picture may still point at the session's scene.
  session.finish();
  if (!written) {
    printError(error);
    return kExitFailure;
  }
  printNote(options.tool.common, "drew " + std::to_string(lines.size()) + " preview lines over " +
                                     run.sceneName + "; wrote " + options.output);
  return kExitOk;
}
