// The `swardsmith` command line on small files of our own making.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "swardsmith_runner.h"

namespace fs = std::filesystem;
using swardsmith_e2e::groundLayer;

namespace {

// Enough grass to check by exact counts. A default blade has five levels of five points and a tip,
// 5 x 5 + 1 = 26 points, and 4 x 5 = 20 polygons, so ten blades give the 260 and 200 expected
// below. The fixed seed makes runs comparable with each other.
const std::vector<std::string> kSmall = {"--grass-count", "10", "--random-seed", "3"};

// Takes `first` by value, so the shared lists such as kSmall are never changed. The extra
// arguments go at the end, after the subcommand and its own flags.
std::vector<std::string> args(std::vector<std::string> first, const std::vector<std::string> &more = {}) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

bool contains(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}

// Two layers: a 3 x 3 ground at x 0..3 and a 2 x 2 ground at x 10..12 named "Rocks".
Scene twoLayerScene() {
  // Both layers are built against the same scene that receives them, because a polygon's surface
  // is an index into the scene's tags.
  Scene scene;
  scene.layers.push_back(groundLayer(scene, 3, 0.0));
  Layer rocks = groundLayer(scene, 2, 10.0, "Rock");
  rocks.name = "Rocks";
  scene.layers.push_back(std::move(rocks));
  return scene;
}

// A 2 x 2 ground as an OBJ file, corners counter-clockwise seen from above.
const char kGroundObj[] = R"(v 0 0 0
v 1 0 0
v 2 0 0
v 0 0 1
v 1 0 1
v 2 0 1
v 0 0 2
v 1 0 2
v 2 0 2
usemtl Ground
f 1 4 5 2
f 2 5 6 3
f 4 7 8 5
f 5 8 9 6
)";

// Reads a big-endian 32-bit number: the bytes 0, 0, 4, 0 give 1024. Each shifted byte is widened
// first, as a byte of 128 or more shifted by 24 would overflow an int. The caller must make sure
// that offset + 3 lies inside the data.
uint32_t pngSide(const std::vector<uint8_t> &png, size_t offset) {
  return uint32_t(png[offset]) << 24 | uint32_t(png[offset + 1]) << 16 |
         uint32_t(png[offset + 2]) << 8 | png[offset + 3];
}

// Checks the header without decoding the picture. A PNG starts with an 8-byte signature, then the
// length and type of its IHDR chunk, 4 bytes each, which puts the width at byte 16 and the height
// at byte 20. A failed ASSERT here leaves this helper and not the test that called it.
void expectPng(const std::string &path, uint32_t width, uint32_t height) {
  const std::vector<uint8_t> png = readBytes(path);
  ASSERT_GT(png.size(), 24u) << path;
  // The signature's first byte is not a letter; the name follows it in bytes 1 to 3.
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
  EXPECT_EQ(pngSide(png, 16), width);
  EXPECT_EQ(pngSide(png, 20), height);
}

// Grows on the first layer, the default, and checks that the input's points keep their places with
// the grass appended behind them. The later tests rely on that order when they skip the ground's
// points by count.
TEST(CommandLine, Lwo2RoundTripKeepsTheInputAndAddsTheGrass) {
  ScratchDirectory dir;
  const Scene input = twoLayerScene();
  writeScene(dir.path("ground.lwo"), input);
  const CommandResult result = runSwardsmith(dir, args({"grow", "ground.lwo", "-o", "out.lwo"}, kSmall));
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(contains(result.err, "grew 10 blades (260 points, 200 polygons)")) << result.err;

  const Scene out = readScene(dir.path("out.lwo"));
  ASSERT_EQ(out.layers.size(), 2u);
  const Layer &ground = out.layers[0];
  // A 3 x 3 ground has 4 x 4 = 16 corners.
  ASSERT_EQ(ground.points.size(), 16u + 260u);
  EXPECT_TRUE(std::equal(input.layers[0].points.begin(), input.layers[0].points.end(),
                         ground.points.begin()));
  ASSERT_EQ(ground.polygons.size(), 9u + 200u);
  EXPECT_EQ(out.tags[size_t(ground.polygons[0].surfaceTag)], "Ground");
  // The ground's nine polygons come first, so index 9 is the first polygon of the first blade.
  const ScenePolygon &blade = ground.polygons[9];
  EXPECT_EQ(out.tags[size_t(blade.surfaceTag)], "grass");
  EXPECT_EQ(out.tags[size_t(blade.colourTag)], "Green");
  ASSERT_NE(ground.findVertexMap(LWVMAP_WGHT, "SW_thick"), nullptr);
  // The maps made for the grass hold a value for each of the 260 new points and none for the
  // ground. The input's own "Wet" map likewise stays at its 16 values and does not spread to the
  // blades.
  EXPECT_EQ(ground.findVertexMap(LWVMAP_WGHT, "SW_thick")->size(), 260u);
  EXPECT_EQ(ground.findVertexMap(LWVMAP_TXUV, "grass")->size(), 260u);
  EXPECT_EQ(ground.findVertexMap(LWVMAP_WGHT, "Wet")->size(), 16u);
  EXPECT_EQ(out.layers[1].points, input.layers[1].points);
  EXPECT_EQ(out.layers[1].name, "Rocks");

  const CommandResult grassOnly =
      runSwardsmith(dir, args({"grow", "ground.lwo", "-o", "grass.lwo", "--grass-only"}, kSmall));
  ASSERT_EQ(grassOnly.status, 0) << grassOnly.err;
  const Scene grass = readScene(dir.path("grass.lwo"));
  ASSERT_EQ(grass.layers.size(), 1u);
  EXPECT_EQ(grass.layers[0].points.size(), 260u);
  // The same seed must grow the same blades whether or not the ground is written, so the first
  // point here is the one that follows the 16 ground points in the full output.
  EXPECT_EQ(grass.layers[0].points.front(), ground.points[16]);
  EXPECT_EQ(grass.layers[0].findVertexMap(LWVMAP_WGHT, "Wet"), nullptr);
}

TEST(CommandLine, ObjRoundTripKeepsTheInputAndAddsTheGrass) {
  ScratchDirectory dir;
  // OBJ counts vertices from 1 and the scene from 0, so the first face, `f 1 4 5 2`, is expected
  // back as 0, 3, 4, 1.
  writeText(dir.path("ground.obj"), kGroundObj);
  const CommandResult result = runSwardsmith(dir, args({"grow", "ground.obj", "-o", "out.obj"}, kSmall));
  ASSERT_EQ(result.status, 0) << result.err;
  const Scene input = readScene(dir.path("ground.obj"));
  const Scene out = readScene(dir.path("out.obj"));
  ASSERT_EQ(out.layers.size(), 1u);
  const Layer &layer = out.layers[0];
  ASSERT_EQ(layer.points.size(), 9u + 260u);
  EXPECT_TRUE(std::equal(input.layers[0].points.begin(), input.layers[0].points.end(),
                         layer.points.begin()));
  ASSERT_EQ(layer.polygons.size(), 4u + 200u);
  // The ground's corners come back in the file's own order.
  EXPECT_EQ(std::vector<uint32_t>(layer.cornersOf(layer.polygons[0]),
                                  layer.cornersOf(layer.polygons[0]) + 4),
            (std::vector<uint32_t>{0, 3, 4, 1}));
  // Grass grows on the side the OBJ faces show: upwards.
  double highest = 0;
  // Starts behind the nine ground points, which all lie at y = 0. Blades growing downwards would
  // leave the maximum at its initial 0 and fail the check.
  for (size_t p = 9; p < layer.points.size(); ++p) highest = std::max(highest, layer.points[p][1]);
  EXPECT_GT(highest, 0.05);
}

// Tells by x alone where the grass grew: the ground spans 0 to 3, the second layer 10 to 12, and
// the meadow starts at 20. The limits of 9.5, 19.5 and 3.5 leave half a unit for blades that lean
// over an edge.
TEST(CommandLine, GrowsOnTheChosenLayerAndSurfaces) {
  ScratchDirectory dir;
  Scene scene = twoLayerScene();
  // A far meadow in the first layer beside the ground.
  Scene scratch;
  // Built in a scene of its own, so its tag indices mean nothing in `scene`. Just the positions
  // are taken over; the polygon and its surface are made anew below.
  const Layer meadow = groundLayer(scratch, 1, 20.0, "Meadow");
  Layer &first = scene.layers[0];
  // Must be read before the points are added. It is 16 here, so the quad uses points 16 to 19 and
  // the first layer's grass starts at index 20.
  const uint32_t offset = uint32_t(first.points.size());
  for (const Position &p : meadow.points) first.addPoint(p);
  const uint32_t quad[] = {offset, offset + 2, offset + 3, offset + 1};
  first.addPolygon(LWPOLTYPE_FACE, quad, 4, scene.tagIndex("Meadow"));
  scene.surface("Meadow");
  writeScene(dir.path("ground.lwo"), scene);

  // Collects the x of the points from index `from` on, which are the grass when `from` is the
  // layer's point count in the input. A missing layer makes at() throw, which fails the test
  // instead of reading past the end.
  auto addedX = [&](const std::string &file, size_t layer, size_t from) {
    const Scene out = readScene(dir.path(file));
    std::vector<double> xs;
    for (size_t p = from; p < out.layers.at(layer).points.size(); ++p) {
      xs.push_back(out.layers[layer].points[p][0]);
    }
    return xs;
  };

  CommandResult result =
      runSwardsmith(dir, args({"grow", "ground.lwo", "-o", "second.lwo", "--fg-layer", "2"}, kSmall));
  ASSERT_EQ(result.status, 0) << result.err;
  // The flag counts layers from 1 and the vector from 0, so --fg-layer 2 is index 1. That layer
  // has 3 x 3 = 9 points of its own.
  auto xs = addedX("second.lwo", 1, 9);
  ASSERT_EQ(xs.size(), 260u);
  EXPECT_GT(*std::min_element(xs.begin(), xs.end()), 9.5);
  // The layer that was not chosen keeps its 16 ground and 4 meadow points and gains no grass.
  EXPECT_EQ(readScene(dir.path("second.lwo")).layers[0].points.size(), 20u);

  result = runSwardsmith(
      dir, args({"grow", "ground.lwo", "-o", "meadow.lwo", "--select-surface", "Meadow"}, kSmall));
  ASSERT_EQ(result.status, 0) << result.err;
  xs = addedX("meadow.lwo", 0, 20);
  ASSERT_EQ(xs.size(), 260u);
  EXPECT_GT(*std::min_element(xs.begin(), xs.end()), 19.5);

  // Repeating the flag adds a surface to the selection. The meadow is one polygon against the
  // ground's nine, so ten blades might all miss it; 400 make grass on both all but certain.
  result = runSwardsmith(dir, args({"grow", "ground.lwo", "-o", "both.lwo", "--select-surface",
                                    "Meadow", "--select-surface", "Ground"},
                                   {"--grass-count", "400", "--random-seed", "3"}));
  ASSERT_EQ(result.status, 0) << result.err;
  xs = addedX("both.lwo", 0, 20);
  EXPECT_LT(*std::min_element(xs.begin(), xs.end()), 3.5);
  EXPECT_GT(*std::max_element(xs.begin(), xs.end()), 19.5);

  result = runSwardsmith(dir, {"grow", "ground.lwo", "-o", "x.lwo", "--select-surface", "Lawn"});
  EXPECT_EQ(result.status, 1);
  // The message lists the surfaces of the chosen layer, so "Rock", which is used in the second
  // layer, is not among them.
  EXPECT_TRUE(contains(result.err, "no surface \"Lawn\"; its surfaces: \"Ground\", \"Meadow\""))
      << result.err;
  result = runSwardsmith(dir, {"grow", "ground.lwo", "-o", "x.lwo", "--fg-layer", "3"});
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(contains(result.err, "--fg-layer 3: the file has 2 layers")) << result.err;
  // Without --fg-layer the grass goes to the first layer, so this asks for the same layer as
  // ground and as background.
  result = runSwardsmith(dir, {"grow", "ground.lwo", "-o", "x.lwo", "--bg-layer", "1"});
  EXPECT_EQ(result.status, 1);
  // The three refused commands share one output name, so a single check covers them all.
  EXPECT_FALSE(fs::exists(dir.path("x.lwo")));
}

// A background template sets the cross-section of a blade, so the point count per blade shows
// whether it was used: 16 with this triangle against 26 without it.
TEST(CommandLine, ATemplateInTheBackgroundShapesEveryBlade) {
  ScratchDirectory dir;
  writeText(dir.path("ground.obj"), kGroundObj);
  // Three points: every level of a blade has three points, so 3 x 5 + 1 per blade.
  writeText(dir.path("section.obj"), "v -0.01 0 -0.01\nv 0.01 0 0\nv -0.01 0 0.01\nf 1 2 3\n");
  CommandResult result = runSwardsmith(
      dir, args({"grow", "ground.obj", "-o", "templated.lwo", "--grass-only", "--background",
                 "section.obj"},
                kSmall));
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(readScene(dir.path("templated.lwo")).layers.at(0).points.size(), 10u * 16u);

  // The same template as a layer of the input.
  Scene scene;
  scene.layers.push_back(groundLayer(scene, 2, 0.0));
  Layer section;
  // The layer's own number counts from 0, while --bg-layer counts from 1; the template is
  // therefore layer "2" on the command line.
  section.number = 1;
  for (const Position &p : std::vector<Position>{{-0.01, 0, -0.01}, {0.01, 0, 0}, {-0.01, 0, 0.01}}) {
    section.addPoint(p);
  }
  const uint32_t triangle[] = {0, 1, 2};
  section.addPolygon(LWPOLTYPE_FACE, triangle, 3, kNoTag);
  scene.layers.push_back(section);
  writeScene(dir.path("with-section.lwo"), scene);
  result = runSwardsmith(dir, args({"grow", "with-section.lwo", "-o", "layered.lwo", "--bg-layer",
                                    "2", "--closed", "on"},
                                   kSmall));
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_FALSE(contains(result.err, "disabled")) << result.err;  // a template enables "Closed"
  const Scene out = readScene(dir.path("layered.lwo"));
  // The ground's 9 points come before the 160 of the grass. The template's layer must come through
  // with its 3 points, so it is neither grown on nor dropped.
  EXPECT_EQ(out.layers.at(0).points.size(), 9u + 10u * 16u);
  EXPECT_EQ(out.layers.at(0).polygons.size(), 4u + 10u * 15u);  // (3 - 1) x 5 sides + 5 closing
  EXPECT_EQ(out.layers.at(1).points.size(), 3u);

  result = runSwardsmith(dir, {"grow", "ground.obj", "-o", "x.lwo", "--background", "missing.obj"});
  // An unreadable --background file counts as a wrong command line, status 2, whereas a missing
  // input file gives 1.
  EXPECT_EQ(result.status, 2);
  // The two ways to name a background exclude each other, even though both the layer and the file
  // exist here.
  result = runSwardsmith(
      dir, {"grow", "with-section.lwo", "-o", "x.lwo", "--bg-layer", "2", "--background", "ground.obj"});
  EXPECT_EQ(result.status, 2);
}

// Both runs share seed and count, so the map is what makes the files differ. Their names cannot be
// the cause, as the fixed-seed test finds two differently named .lwo files equal.
TEST(CommandLine, ADensityMapIsChosenByName) {
  ScratchDirectory dir;
  writeScene(dir.path("ground.lwo"), twoLayerScene());
  const std::vector<std::string> many = {"--grass-count", "200", "--random-seed", "5"};
  CommandResult result = runSwardsmith(dir, args({"grow", "ground.lwo", "-o", "plain.lwo"}, many));
  ASSERT_EQ(result.status, 0) << result.err;
  result = runSwardsmith(
      dir, args({"grow", "ground.lwo", "-o", "wet.lwo", "--density-map", "Wet"}, many));
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(readBytes(dir.path("plain.lwo")), readBytes(dir.path("wet.lwo")));

  result = runSwardsmith(dir, {"grow", "ground.lwo", "-o", "x.lwo", "--density-map", "Dry"});
  EXPECT_EQ(result.status, 1);
  // Unlike a misspelt flag, an unknown map can be noticed only once the file is read, so the
  // status is 1 and not 2.
  EXPECT_TRUE(contains(result.err, "no weight map \"Dry\"; its weight maps: \"Wet\"")) << result.err;
  EXPECT_FALSE(fs::exists(dir.path("x.lwo")));
}

TEST(CommandLine, NoPolygonsEndsWithTheToolsMessageAndWritesNothing) {
  ScratchDirectory dir;
  Scene scene;
  // The reference points into scene.layers and stays valid because no further layer is added.
  Layer &layer = scene.layers.emplace_back();
  for (double x : {0.0, 1.0, 2.0}) layer.addPoint({x, 0, 0});
  const uint32_t curve[] = {0, 1, 2};
  // The layer's one polygon is a curve and not a face. It is turned down with the first message,
  // and as nothing is left to grow on, the second follows.
  layer.addPolygon(LWPOLTYPE_CURV, curve, 3, kNoTag);
  writeScene(dir.path("curves.lwo"), scene);
  const CommandResult result = runSwardsmith(dir, {"grow", "curves.lwo", "-o", "out.lwo"});
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(contains(result.err, "NURBS not supported.")) << result.err;
  EXPECT_TRUE(contains(result.err, "Need some polys in foreground layer.")) << result.err;
  EXPECT_FALSE(fs::exists(dir.path("out.lwo")));
}

// Runs several kinds of unusable input through both grow and info. Each must end with status 1 and
// a message that starts with the program's name and the file's, and grow must leave no output
// behind.
TEST(CommandLine, AMalformedFileIsRefusedByName) {
  ScratchDirectory dir;
  writeText(dir.path("noise.lwo"), "FORM\x00\x00\x00\x10LWO2garbage!");
  writeScene(dir.path("good.lwo"), twoLayerScene());
  const std::vector<uint8_t> good = readBytes(dir.path("good.lwo"));
  // Keeps the first half of a valid file, so the sizes stated in its headers reach past the end of
  // the data.
  writeText(dir.path("cut.lwo"), std::string(good.begin(), good.begin() + long(good.size() / 2)));
  // The face refers to vertex 7 where the file has two.
  writeText(dir.path("bad.obj"), "v 0 0 0\nv 1 0 0\nf 1 2 7\n");
  // The last two names are never written to the directory.
  for (const char *file : {"noise.lwo", "cut.lwo", "bad.obj", "missing.lwo", "ground.xyz"}) {
    SCOPED_TRACE(file);
    const CommandResult result = runSwardsmith(dir, {"grow", file, "-o", "out.lwo"});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(contains(result.err, std::string("swardsmith: ") + file)) << result.err;
    EXPECT_FALSE(fs::exists(dir.path("out.lwo")));
    EXPECT_EQ(runSwardsmith(dir, {"info", file}).status, 1);
  }
}

// Checks that mistakes visible in the arguments end with status 2, which sets them apart from the
// status 1 of files that fail to load. `message` need only occur somewhere in the error text.
TEST(CommandLine, AWrongCommandLineIsAUsageError) {
  ScratchDirectory dir;
  struct Case {
    std::vector<std::string> arguments;
    const char *message;
  };
  // No row names an input file. The input is optional for grow, so its absence cannot be the error
  // reported. 99999999999 consists of digits only but does not fit in 32 bits, and entry 6 is
  // refused for grow and for preset save alike.
  const std::vector<Case> cases = {
      {{"grow", "-o", "x.lwo", "--frob"}, "--frob"},
      {{"grow"}, "--output is required"},
      {{"grow", "-o", "x.txt"}, "the output's extension chooses its format"},
      {{"grow", "-o", "x.lwo", "--grass-count", "many"}, "\"many\" is not a whole number"},
      {{"grow", "-o", "x.lwo", "--grass-count", "99999999999"}, "not a whole number"},
      {{"grow", "-o", "x.lwo", "--bend", "nan"}, "is not a fraction"},
      {{"grow", "-o", "x.lwo", "--crook", "30 degrees"}, "is not an angle"},
      {{"grow", "-o", "x.lwo", "--closed", "maybe"}, "is not on or off"},
      {{"grow", "-o", "x.lwo", "--shape-type", "Round"}, "no entry \"Round\"; the entries are 0 \"Standard: M\""},
      {{"grow", "-o", "x.lwo", "--shape-type", "6"}, "--shape-type: no entry 6; the entries are 0"},
      {{"grow", "-o", "x.lwo", "--shape-type", "99"}, "--shape-type: no entry 99"},
      {{"preset", "save", "odd", "--shape-type", "6"}, "--shape-type: no entry 6"},
      {{"grow", "-o", "x.lwo", "--fg-layer", "0"}, "--fg-layer"},
      {{"preview", "-o", "x.jpg"}, "must be a .png or .svg"},
      {{"preview", "-o", "x.png", "--size", "10x10"}, "not a size"},
      {{"preview", "-o", "x.png", "--view", "side"}, "--view"},
      {{"thumbnail", "-o", "x.svg"}, "must be a .png"},
      {{"preset", "save", "../escape"}, "a preset name holds only"},
      {{"preset"}, "A subcommand is required"},
      {{"launch"}, "unknown command \"launch\"; the commands are grow, preview"},
      {{"preset", "rename"}, "unknown command \"rename\""},
      {{}, "A subcommand is required"},
  };
  for (const Case &c : cases) {
    std::string line;
    // Joins the arguments for the trace, so that a failure shows which command line it belongs to.
    for (const std::string &a : c.arguments) line += a + " ";
    SCOPED_TRACE(line);
    const CommandResult result = runSwardsmith(dir, c.arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(contains(result.err, c.message)) << result.err;
    EXPECT_FALSE(fs::exists(dir.path("x.lwo")));
  }
  // The refused `preset save odd` must stop before it stores anything on the default shelf, which
  // lies inside the scratch directory.
  EXPECT_FALSE(fs::exists(dir.path("data/swardsmith/presets/odd.preset")));
}

// Asks for help at every level, from the bare program down to the preset subcommands. Help goes to
// standard output with status 0, while leaving out a required subcommand is an error.
TEST(CommandLine, HelpTeachesEveryCommand) {
  ScratchDirectory dir;
  const std::vector<std::vector<std::string>> commands = {
      {},          {"grow"},           {"preview"},        {"thumbnail"}, {"preset"},
      {"preset", "save"}, {"preset", "list"}, {"preset", "show"}, {"preset", "delete"}, {"info"}};
  for (const auto &command : commands) {
    // The empty list stands for the bare program, and back() must not be called on an empty
    // vector.
    SCOPED_TRACE(command.empty() ? "swardsmith" : command.back());
    const CommandResult result = runSwardsmith(dir, args(command, {"--help"}));
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(contains(result.out, "Examples:")) << result.out;
    EXPECT_TRUE(contains(result.out, "Exit status")) << result.out;
  }
  const CommandResult grow = runSwardsmith(dir, {"grow", "--help"});
  for (const char *flag : {"--grass-count", "--segment-count", "--blade-length", "--blade-width",
                           "--size-variation", "--size-by-area", "--closed", "--blade-shape",
                           "--crook", "--grow-power", "--bend", "--bend-variation", "--curling",
                           "--curling-variation", "--polygon-angle-limit", "--distribution-power",
                           "--iterations", "--random-seed", "--shape-type", "--preview-grass-count",
                           "--dependence-power", "--fg-layer", "--bg-layer", "--background",
                           "--select-surface", "--density-map", "--preset", "--grass-only",
                           "--module", "--quiet", "--shelf"}) {
    EXPECT_TRUE(contains(grow.out, flag)) << flag;
  }
  // The bounds policy, and the one flag it deliberately leaves open above.
  EXPECT_TRUE(contains(grow.out, "is held to that\nrange")) << grow.out;
  // These two checks depend on how the help text is wrapped: the first expects a line break after
  // "that", and this one needs its words on a single line. Rewrapping the text means adjusting
  // them.
  EXPECT_TRUE(contains(grow.out, "--grass-count alone has no upper")) << grow.out;
  const CommandResult version = runSwardsmith(dir, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(contains(version.out, "swardsmith 2.0.0"));
}

TEST(CommandLine, AFixedSeedWritesByteIdenticalFiles) {
  ScratchDirectory dir;
  writeScene(dir.path("ground.lwo"), twoLayerScene());
  // The same name twice: an OBJ file names its material library after itself.
  for (const char *extension : {".lwo", ".obj"}) {
    SCOPED_TRACE(extension);
    const std::string name = std::string("a") + extension;
    ASSERT_EQ(runSwardsmith(dir, args({"grow", "ground.lwo", "-o", name}, kSmall)).status, 0);
    // Has to be read before the second run, which overwrites the same file.
    const auto first = readBytes(dir.path(name));
    ASSERT_EQ(runSwardsmith(dir, args({"grow", "ground.lwo", "-o", name}, kSmall)).status, 0);
    EXPECT_EQ(readBytes(dir.path(name)), first);
  }
  // Settings as typed: percentages and degrees give the same grass as fractions and radians.
  ASSERT_EQ(runSwardsmith(dir, args({"grow", "ground.lwo", "-o", "u.lwo", "--bend", "50%",
                                     "--polygon-angle-limit", "180deg"},
                                    kSmall))
                .status,
            0);
  ASSERT_EQ(runSwardsmith(dir, args({"grow", "ground.lwo", "-o", "v.lwo", "--bend", "0.5",
                                     "--polygon-angle-limit", "3.1415926535"},
                                    kSmall))
                .status,
            0);
  // 50% is exactly 0.5, but 180 degrees and the typed 3.1415926535 differ by about 9e-11. Equal
  // bytes show that so small a difference in the angle limit does not reach the output.
  EXPECT_EQ(readBytes(dir.path("u.lwo")), readBytes(dir.path("v.lwo")));
}

// Covers the ways a typed setting is adjusted or commented on instead of refused. A value outside
// the panel's range is moved to its nearest end with a note, and the command still succeeds.
TEST(CommandLine, EntryRulesApplyAsInThePanel) {
  ScratchDirectory dir;
  writeText(dir.path("ground.obj"), kGroundObj);
  // "Segmens" 1 becomes 2: each blade then has 5 x 2 + 1 points.
  CommandResult result = runSwardsmith(
      dir, args({"grow", "ground.obj", "-o", "short.lwo", "--grass-only", "--segment-count", "1"}, kSmall));
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(readScene(dir.path("short.lwo")).layers.at(0).points.size(), 10u * 11u);
  EXPECT_TRUE(contains(result.err, "--segment-count 1: beyond the panel's range of \"Segmens\" "
                                   "(2 to 25); 2 is used"))
      << result.err;
  // By label, ignoring case: "Low Resoulution: -" has two points per level.
  result = runSwardsmith(dir, args({"grow", "ground.obj", "-o", "flat.lwo", "--grass-only",
                                    "--shape-type", "low resoulution: -"},
                                   kSmall));
  ASSERT_EQ(result.status, 0) << result.err;
  // Two points on each of the default five levels and a tip make 2 x 5 + 1 = 11, the same count as
  // above by another route.
  EXPECT_EQ(readScene(dir.path("flat.lwo")).layers.at(0).points.size(), 10u * 11u);
  // A setting the panel shows disabled is noted, and set.
  result = runSwardsmith(dir, args({"grow", "ground.obj", "-o", "closed.lwo", "--grass-only",
                                    "--closed", "on"},
                                   kSmall));
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(contains(result.err, "Need a template in background layer.")) << result.err;
  // The setting takes effect despite the note: closing adds one side per level, 20 + 5 = 25
  // polygons per blade.
  EXPECT_EQ(readScene(dir.path("closed.lwo")).layers.at(0).polygons.size(), 10u * 25u);
  result = runSwardsmith(dir, args({"grow", "ground.obj", "-o", "quiet.lwo", "--closed", "on", "-q"},
                                   kSmall));
  // The same setting gave a note above. With -q neither that note nor the summary of the grown
  // blades may appear.
  EXPECT_EQ(result.err, "");
}

// Follows presets through saving, listing, showing, use as a base, use for growing and deletion.
// The steps build on each other: "tall" needs "meadow" on the shelf, and the copy must be made
// before "meadow" is deleted.
TEST(CommandLine, PresetsLiveOnTheShelf) {
  ScratchDirectory dir;
  CommandResult result =
      runSwardsmith(dir, {"preset", "save", "meadow", "--blade-length", "0.3", "--bend", "60%"});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string shelf = dir.path("data/swardsmith/presets");
  EXPECT_EQ(fs::file_size(shelf + "/meadow.preset"), 80u);
  // Saving also draws a picture of the preset and puts it beside the file under the same name.
  expectPng(shelf + "/meadow.png", 128, 128);

  result = runSwardsmith(dir, {"preset", "list"});
  EXPECT_EQ(result.out, "meadow\n");
  result = runSwardsmith(dir, {"preset", "show", "meadow"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(contains(result.out, "Length: 0.3\n")) << result.out;
  EXPECT_TRUE(contains(result.out, "Bend: 60%\n")) << result.out;
  // This setting was not given on the command line, so the preset stores its default.
  EXPECT_TRUE(contains(result.out, "Segmens: 5\n")) << result.out;

  result = runSwardsmith(dir, {"preset", "save", "meadow", "--blade-length", "0.5"});
  // Saving under a name already taken is refused and not treated as an update.
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(contains(result.err, "already exists")) << result.err;
  // The named preset is the starting point and the flags are applied over it, so "tall" gets its
  // own length of 0.5 and inherits the bend of 60%.
  result = runSwardsmith(dir, {"preset", "save", "tall", "--preset", "meadow", "--blade-length", "0.5"});
  ASSERT_EQ(result.status, 0) << result.err;
  result = runSwardsmith(dir, {"preset", "show", "tall"});
  EXPECT_TRUE(contains(result.out, "Length: 0.5\n"));
  EXPECT_TRUE(contains(result.out, "Bend: 60%\n"));

  // A preset by name and the same preset as a file grow the same grass.
  writeText(dir.path("ground.obj"), kGroundObj);
  fs::copy_file(shelf + "/meadow.preset", dir.path("copy.preset"));
  ASSERT_EQ(runSwardsmith(dir, args({"grow", "ground.obj", "-o", "a.lwo", "--preset", "meadow"}, kSmall)).status, 0);
  // The slash marks this as a path, so the copy is read and not looked up on the shelf.
  ASSERT_EQ(runSwardsmith(dir, args({"grow", "ground.obj", "-o", "b.lwo", "--preset", "./copy.preset"}, kSmall)).status, 0);
  EXPECT_EQ(readBytes(dir.path("a.lwo")), readBytes(dir.path("b.lwo")));
  result = runSwardsmith(dir, {"grow", "ground.obj", "-o", "c.lwo", "--preset", "nothing"});
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(contains(result.err, "no preset \"nothing\"")) << result.err;

  ASSERT_EQ(runSwardsmith(dir, {"preset", "delete", "meadow"}).status, 0);
  // Deleting takes the picture along with the preset.
  EXPECT_FALSE(fs::exists(shelf + "/meadow.png"));
  // "tall" outlives the preset it was based on, since it holds a full set of values and no link to
  // "meadow".
  EXPECT_EQ(runSwardsmith(dir, {"preset", "list"}).out, "tall\n");
  EXPECT_EQ(runSwardsmith(dir, {"preset", "delete", "meadow"}).status, 1);
  EXPECT_EQ(runSwardsmith(dir, {"preset", "show", "meadow"}).status, 1);

  // The space in the name checks that the path arrives as one argument. The folder does not exist
  // yet and is created by saving; listing it shows "x" alone, although "tall" is still on the
  // default shelf.
  const std::string other = dir.path("other shelf");
  ASSERT_EQ(runSwardsmith(dir, {"preset", "save", "x", "--shelf", other}).status, 0);
  EXPECT_TRUE(fs::exists(other + "/x.preset"));
  EXPECT_EQ(runSwardsmith(dir, {"preset", "list", "--shelf", other}).out, "x\n");
}

TEST(CommandLine, APresetNamedWithItsSuffixIsTheSamePreset) {
  ScratchDirectory dir;
  writeText(dir.path("ground.obj"), kGroundObj);
  CommandResult result = runSwardsmith(dir, {"preset", "save", "x.preset", "--bend", "60%"});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string shelf = dir.path("data/swardsmith/presets");
  EXPECT_TRUE(fs::exists(shelf + "/x.preset"));
  // The suffix is not part of the name: it is not doubled in the file name and does not show in
  // the list.
  EXPECT_EQ(runSwardsmith(dir, {"preset", "list"}).out, "x\n");
  for (const char *name : {"x", "x.preset"}) {
    SCOPED_TRACE(name);
    result = runSwardsmith(dir, {"preset", "show", name});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(contains(result.out, "Bend: 60%\n")) << result.out;
    result = runSwardsmith(dir, args({"grow", "ground.obj", "-o", "g.lwo", "--preset", name}, kSmall));
    EXPECT_EQ(result.status, 0) << result.err;
  }
  // A NAME.preset in the current folder is that file; a '/' always makes a path.
  result = runSwardsmith(dir, {"preset", "save", "local", "--bend", "20%"});
  ASSERT_EQ(result.status, 0) << result.err;
  // Two presets now answer to "x.preset": the one on the shelf with a bend of 60% and this one in
  // the current folder with 20%. The bend printed below tells which was read.
  fs::copy_file(shelf + "/local.preset", dir.path("x.preset"));
  result = runSwardsmith(dir, {"preset", "show", "x.preset"});
  EXPECT_TRUE(contains(result.out, "Bend: 20%\n")) << result.out;
  result = runSwardsmith(dir, {"preset", "show", "x"});
  EXPECT_TRUE(contains(result.out, "Bend: 60%\n")) << result.out;
  // With a slash the text is taken as a path as it stands. There is no file "x" without a suffix
  // in the folder, and the shelf's "x" must not be used in its place.
  result = runSwardsmith(dir, {"preset", "show", "./x"});
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(contains(result.err, "./x")) << result.err;
  // Save and delete take names only.
  result = runSwardsmith(dir, {"preset", "save", "./y.preset"});
  // A slash is not allowed in a name, so this is a usage error and not a failed save.
  EXPECT_EQ(result.status, 2);
  // Unlike show, delete does not look in the current folder: the shelf's file goes and the one of
  // the same name here stays.
  ASSERT_EQ(runSwardsmith(dir, {"preset", "delete", "x.preset"}).status, 0);
  EXPECT_FALSE(fs::exists(shelf + "/x.preset"));
  EXPECT_TRUE(fs::exists(dir.path("x.preset")));
  EXPECT_EQ(runSwardsmith(dir, {"preset", "list"}).out, "local\n");
}

// The extension chooses between PNG and SVG, and the ground file may be left out. The sizes check
// the default of 1024 x 768, one given with --size, and the fixed 128 x 128 of a thumbnail.
TEST(CommandLine, PicturesOfThePreviewAndThePreset) {
  ScratchDirectory dir;
  writeText(dir.path("ground.obj"), kGroundObj);
  CommandResult result = runSwardsmith(dir, {"preview", "ground.obj", "-o", "p.png"});
  ASSERT_EQ(result.status, 0) << result.err;
  expectPng(dir.path("p.png"), 1024, 768);
  result = runSwardsmith(dir, {"preview", "-o", "top.png", "--view", "top", "--size", "300x200"});
  ASSERT_EQ(result.status, 0) << result.err;
  expectPng(dir.path("top.png"), 300, 200);
  result = runSwardsmith(dir, {"preview", "ground.obj", "-o", "p.svg", "--preview-grass-count", "3"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(contains(readText(dir.path("p.svg")), "<svg"));
  result = runSwardsmith(dir, {"thumbnail", "-o", "t.png", "--curling", "90%"});
  ASSERT_EQ(result.status, 0) << result.err;
  expectPng(dir.path("t.png"), 128, 128);
  EXPECT_FALSE(fs::exists(dir.path("data/swardsmith/presets")));  // a thumbnail stores no preset
}

TEST(CommandLine, InfoListsLayersCountsSurfacesAndMaps) {
  ScratchDirectory dir;
  writeScene(dir.path("ground.lwo"), twoLayerScene());
  const CommandResult result = runSwardsmith(dir, {"info", "ground.lwo"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(contains(result.out, "ground.lwo: 2 layers")) << result.out;
  // Two numberings are shown: "layer 1" is what --fg-layer and --bg-layer take, and the number in
  // brackets is the layer's own, which starts at 0. This layer has no name, so no quoted text
  // follows.
  EXPECT_TRUE(contains(result.out, "layer 1 [0]: 16 points, 9 polygons (FACE (9))")) << result.out;
  EXPECT_TRUE(contains(result.out, "layer 2 [1] \"Rocks\": 9 points, 4 polygons")) << result.out;
  // The number after a surface counts the polygons that use it.
  EXPECT_TRUE(contains(result.out, "surfaces: \"Ground\" (9)")) << result.out;
  EXPECT_TRUE(contains(result.out, "weight maps: \"Wet\"")) << result.out;
}

TEST(CommandLine, TheDemoSceneWithoutAnInput) {
  ScratchDirectory dir;
  const CommandResult result = runSwardsmith(dir, {"grow", "-o", "demo.lwo", "--grass-count", "5"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(contains(result.err, "on the demo scene")) << result.err;
  EXPECT_EQ(readScene(dir.path("demo.lwo")).layers.size(), 1u);
  const CommandResult missing = runSwardsmith(dir, {"grow", "-o", "x.lwo", "--module", "/no/such.so"});
  // The command line itself is well formed, so a module that cannot be loaded gives status 1 and
  // not the 2 of a usage error.
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(contains(missing.err, "swardsmith: cannot load module /no/such.so")) << missing.err;
}

}  // namespace
