/*
 * Exercises the library's C interface from outside, as a calling program would. A typical test
 * opens a session, builds a small grid as ground, sets it as the scene, sets controls by name,
 * grows and then reads the result back into vectors for comparison. The helpers copy what they
 * read, so one grow can be compared with the next. Only one session can be open at a time, so a
 * test must release its session before opening another; the owning pointers do this at the end of
 * each scope. Failed calls are judged by their code and by the text of the last error.
 */
#include "swardsmith/api.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/address_space_cap.h"

namespace {

namespace fs = std::filesystem;

// Lets a unique_ptr own a mesh handed out by the C interface, so that a test left early by a
// failed ASSERT still frees it.
struct MeshFree {
  void operator()(swardsmith_mesh *mesh) const { swardsmith_mesh_free(mesh); }
};
// Closing matters beyond memory: a session left open would make the next swardsmith_open answer
// busy and fail tests that have nothing to do with it.
struct SessionClose {
  void operator()(swardsmith_session *session) const { swardsmith_close(session); }
};
using MeshPtr = std::unique_ptr<swardsmith_mesh, MeshFree>;
using SessionPtr = std::unique_ptr<swardsmith_session, SessionClose>;

// An n x n grid of quads on y = 0 from (0, 0, 0) to (n, 0, n), polygons
// alternating between the surfaces "Meadow" and "Rock".
struct Grid {
  // Three doubles per point, in x, y, z order, which is why gridMesh divides the size by 3.
  std::vector<double> points;
  // Corners per polygon; their sum must equal the length of the flat corner list.
  std::vector<uint32_t> counts;
  std::vector<uint32_t> corners;
  // One entry per polygon, an index into the name list that gridMesh passes.
  std::vector<int32_t> surfaces;
};

// Makes (n + 1) squared points and n squared quads, so n = 3 gives 16 points and 9 quads. Points
// are laid down row by row, x fastest, and the corner arithmetic below depends on that order.
Grid makeGrid(uint32_t n) {
  Grid grid;
  for (uint32_t z = 0; z <= n; ++z) {
    for (uint32_t x = 0; x <= n; ++x) grid.points.insert(grid.points.end(), {double(x), 0.0, double(z)});
  }
  for (uint32_t z = 0; z < n; ++z) {
    for (uint32_t x = 0; x < n; ++x) {
      // The quad's corner nearest the origin. With n = 3, x = 2 and z = 1 it is 1 * 4 + 2 = 6, and
      // the quad is 6, 10, 11, 7: one row on, one column on, then back.
      const uint32_t a = z * (n + 1) + x;
      grid.counts.push_back(4);
      grid.corners.insert(grid.corners.end(), {a, a + n + 1, a + n + 2, a + 1});
      // Gives a checkerboard: an even sum is surface 0, an odd one surface 1. A grid of one quad
      // therefore has only surface 0.
      grid.surfaces.push_back(int32_t((x + z) % 2));
    }
  }
  return grid;
}

// Uses EXPECT because a fatal ASSERT needs a function returning void. After a failure the mesh
// still goes back to the test, which then goes on with it.
MeshPtr gridMesh(uint32_t n) {
  const Grid grid = makeGrid(n);
  MeshPtr mesh(swardsmith_mesh_new());
  EXPECT_EQ(swardsmith_mesh_set_geometry(mesh.get(), grid.points.data(), grid.points.size() / 3,
                                         grid.counts.data(), grid.counts.size(), grid.corners.data(),
                                         grid.corners.size()),
            SWARDSMITH_OK);
  // The order fixes the meaning of the indices from makeGrid: 0 is "Meadow" and 1 is "Rock".
  const char *names[] = {"Meadow", "Rock"};
  EXPECT_EQ(swardsmith_mesh_set_surfaces(mesh.get(), grid.surfaces.data(), names, 2), SWARDSMITH_OK);
  return mesh;
}

// Passes no module path. When opening fails, the failure is recorded and the returned pointer
// holds whatever the call left, null at the start.
SessionPtr openSession() {
  swardsmith_session *session = nullptr;
  EXPECT_EQ(swardsmith_open(nullptr, &session), SWARDSMITH_OK) << swardsmith_last_error();
  return SessionPtr(session);
}

// Copies the coordinates out, so the vector stays usable after a later grow replaces the session's
// result. A mesh without points gives an empty vector and skips the read.
std::vector<double> pointsOf(const swardsmith_mesh *mesh) {
  std::vector<double> points(swardsmith_mesh_point_count(mesh) * 3);
  if (!points.empty()) swardsmith_mesh_get_points(mesh, points.data());
  return points;
}

// Joins the polygon sizes and the corner indices in one vector, sizes first, so that a single
// comparison covers both. One triangle on points 0, 1 and 2 gives 3, 0, 1, 2.
std::vector<uint32_t> cornersOf(const swardsmith_mesh *mesh) {
  std::vector<uint32_t> counts(swardsmith_mesh_polygon_count(mesh));
  std::vector<uint32_t> corners(swardsmith_mesh_corner_total(mesh));
  if (!counts.empty()) swardsmith_mesh_get_polygons(mesh, counts.data(), corners.data());
  corners.insert(corners.begin(), counts.begin(), counts.end());
  return corners;
}

// The dimension sizes the buffer and must match the map: 2 for the "TXUV" maps read here and 1 for
// the "WGHT" ones. Too small a number would let the library write past the end.
std::vector<float> pointMap(const swardsmith_mesh *mesh, const char *type, const char *name, int dimension) {
  std::vector<float> values(swardsmith_mesh_point_count(mesh) * size_t(dimension));
  EXPECT_EQ(swardsmith_mesh_get_point_map(mesh, type, name, values.data(), nullptr), SWARDSMITH_OK)
      << swardsmith_last_error();
  return values;
}

// Values are set in the order given. A failed ASSERT leaves only this helper: later values stay
// unset, the failure is recorded, and the calling test carries on.
void setValues(swardsmith_session *session, std::initializer_list<std::pair<const char *, double>> values) {
  for (const auto &[name, value] : values) {
    ASSERT_EQ(swardsmith_set_value(session, name, value), SWARDSMITH_OK) << name << ": " << swardsmith_last_error();
  }
}

// The process id keeps test processes running at the same time apart. Within one process each test
// needs its own name, since a directory already there is removed with its contents.
fs::path scratchDirectory(const std::string &name) {
  const fs::path directory = fs::temp_directory_path() /
                             ("swardsmith-api-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(directory);
  fs::create_directories(directory);
  return directory;
}

// Starts from -1 so that a failed read does not look like a plain 0, which several tests expect as
// a real value.
double getValue(swardsmith_session *session, const char *name) {
  double value = -1;
  EXPECT_EQ(swardsmith_get_value(session, name, &value), SWARDSMITH_OK) << swardsmith_last_error();
  return value;
}

// A fixed seed other than 0 must make growth repeatable. The first result is copied before the
// second grow, and both positions and polygons are compared, because equal points alone would not
// show that the blades are joined the same way.
TEST(LibraryGrow, SeededGrassRepeatsAndCarriesItsMaps) {
  SessionPtr session = openSession();
  MeshPtr ground = gridMesh(3);
  ASSERT_EQ(swardsmith_set_scene(session.get(), ground.get(), nullptr), SWARDSMITH_OK);
  setValues(session.get(), {{"Grasses", 40}, {"Random seed", 11}, {"Segmens", 4}});
  ASSERT_EQ(swardsmith_grow(session.get(), nullptr, nullptr), SWARDSMITH_OK) << swardsmith_last_error();
  const swardsmith_mesh *grass = swardsmith_result(session.get());
  ASSERT_NE(grass, nullptr);
  EXPECT_EQ(swardsmith_result_blades(session.get()), 40u);
  const std::vector<double> first = pointsOf(grass);
  const std::vector<uint32_t> firstPolygons = cornersOf(grass);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(swardsmith_mesh_surface_name_count(grass), 1u);
  EXPECT_STREQ(swardsmith_mesh_surface_name(grass, 0), "grass");

  const std::vector<float> uv = pointMap(grass, "TXUV", "grass", 2);
  const std::vector<float> weight = pointMap(grass, "WGHT", "SW_thick", 1);
  // The range is half open: a thickness weight may be 0 but must stay below 1.
  for (float w : weight) {
    EXPECT_GE(w, 0.0f);
    EXPECT_LT(w, 1.0f);
  }
  // A corner map holds a value for each polygon corner rather than each point, so the buffer has
  // two floats for every corner in the mesh.
  std::vector<float> cornerUv(swardsmith_mesh_corner_total(grass) * 2);
  EXPECT_EQ(swardsmith_mesh_get_corner_map(grass, "TXUV", "grass", cornerUv.data(), nullptr), SWARDSMITH_OK);

  // The ground stays as given: growing again gives the same grass, not grass on grass.
  ASSERT_EQ(swardsmith_grow(session.get(), nullptr, nullptr), SWARDSMITH_OK);
  EXPECT_EQ(pointsOf(swardsmith_result(session.get())), first);
  EXPECT_EQ(cornersOf(swardsmith_result(session.get())), firstPolygons);
}

// "Random seed" 0: each grow a layout of its own, with the seed it drew;
// that seed grows the layout again, and the setting stays 0.
TEST(LibraryGrow, RandomSeedZeroNamesTheSeedOfEachLayout) {
  SessionPtr session = openSession();
  MeshPtr ground = gridMesh(3);
  ASSERT_EQ(swardsmith_set_scene(session.get(), ground.get(), nullptr), SWARDSMITH_OK);
  setValues(session.get(), {{"Grasses", 40}, {"Random seed", 0}, {"Segmens", 4}});
  std::vector<int32_t> seeds;
  std::vector<std::vector<double>> layouts;
  // Two grows are needed, since one alone could not show that each draws a seed of its own. The
  // setting is read after each to prove that the drawn seed is not written back to it.
  for (int grow = 0; grow < 2; ++grow) {
    ASSERT_EQ(swardsmith_grow(session.get(), nullptr, nullptr), SWARDSMITH_OK)
        << swardsmith_last_error();
    seeds.push_back(swardsmith_result_chosen_seed(session.get()));
    layouts.push_back(pointsOf(swardsmith_result(session.get())));
    EXPECT_EQ(getValue(session.get(), "Random seed"), 0);
  }
  // A drawn seed must be positive: 0 as a setting would ask for a new draw instead of repeating
  // the layout.
  EXPECT_GT(seeds[0], 0);
  EXPECT_GT(seeds[1], 0);
  EXPECT_NE(seeds[0], seeds[1]);
  EXPECT_NE(layouts[0], layouts[1]);

  setValues(session.get(), {{"Random seed", double(seeds[0])}});
  ASSERT_EQ(swardsmith_grow(session.get(), nullptr, nullptr), SWARDSMITH_OK);
  // With a seed set by the caller nothing is drawn, and the chosen seed is reported as 0.
  EXPECT_EQ(swardsmith_result_chosen_seed(session.get()), 0);
  EXPECT_EQ(pointsOf(swardsmith_result(session.get())), layouts[0]);
}

// The command line and the library run the same session underneath: the
// same file and settings give the same grass, point for point.
TEST(LibraryGrow, EqualsTheCommandLine) {
  const fs::path directory = scratchDirectory("cli");
  const fs::path ground = directory / "ground.lwo";
  {
    // Lives in a block of its own because the test needs only the file from here on; both sides
    // read their ground from it.
    MeshPtr mesh = gridMesh(2);
    ASSERT_EQ(swardsmith_mesh_write(mesh.get(), ground.c_str()), SWARDSMITH_OK) << swardsmith_last_error();
  }
  const fs::path output = directory / "grass.lwo";
  // The flags mirror the session below: 25 blades, seed 5, and growth limited to the "Rock"
  // polygons. Changing one side means changing the other.
  const std::string command = std::string(SWARDSMITH_EXE) + " grow " + ground.string() + " -o " +
                              output.string() +
                              " --grass-only -q --grass-count 25 --random-seed 5 --select-surface Rock";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  swardsmith_mesh *read = nullptr;
  ASSERT_EQ(swardsmith_mesh_read(ground.c_str(), &read), SWARDSMITH_OK) << swardsmith_last_error();
  MeshPtr mesh(read);
  std::vector<int32_t> surfaces(swardsmith_mesh_polygon_count(mesh.get()));
  swardsmith_mesh_get_surfaces(mesh.get(), surfaces.data());
  std::vector<uint8_t> selected;
  // Does by hand what --select-surface does on the command line: one flag per polygon, set where
  // its surface name is "Rock". On the 2 by 2 grid the surfaces run 0, 1, 1, 0, so the two middle
  // polygons are chosen.
  for (int32_t s : surfaces) selected.push_back(std::string(swardsmith_mesh_surface_name(mesh.get(), size_t(s))) == "Rock");
  ASSERT_EQ(swardsmith_mesh_set_selection(mesh.get(), selected.data()), SWARDSMITH_OK);

  SessionPtr session = openSession();
  ASSERT_EQ(swardsmith_set_scene(session.get(), mesh.get(), nullptr), SWARDSMITH_OK);
  setValues(session.get(), {{"Grasses", 25}, {"Random seed", 5}});
  ASSERT_EQ(swardsmith_grow(session.get(), nullptr, nullptr), SWARDSMITH_OK) << swardsmith_last_error();

  swardsmith_mesh *fromCli = nullptr;
  ASSERT_EQ(swardsmith_mesh_read(output.c_str(), &fromCli), SWARDSMITH_OK) << swardsmith_last_error();
  MeshPtr cli(fromCli);
  const swardsmith_mesh *grass = swardsmith_result(session.get());
  EXPECT_EQ(cornersOf(cli.get()), cornersOf(grass));
  const std::vector<double> expected = pointsOf(cli.get());
  const std::vector<double> actual = pointsOf(grass);
  // Fatal, because the loop indexes both vectors by the length of one.
  ASSERT_EQ(expected.size(), actual.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    EXPECT_EQ(float(actual[i]), float(expected[i])) << "coordinate " << i;  // LWO2 keeps floats
  }
  // Map values are floats on both sides, so they are compared exactly, without the narrowing the
  // coordinates need.
  EXPECT_EQ(pointMap(cli.get(), "WGHT", "SW_thick", 1), pointMap(grass, "WGHT", "SW_thick", 1));
  EXPECT_EQ(pointMap(cli.get(), "TXUV", "grass", 2), pointMap(grass, "TXUV", "grass", 2));
  fs::remove_all(directory);
}

// The map is chosen by its name and read by the make pass: the layout
// differs from the one without it, and the choice survives a new scene.
TEST(LibraryGrow, DensityMapIsChosenByName) {
  MeshPtr ground = gridMesh(4);
  std::vector<float> weights(swardsmith_mesh_point_count(ground.get()));
  const std::vector<double> points = pointsOf(ground.get());
  // points[3 * i] is the x of point i. On the 4 by 4 grid the columns at x = 0 and 1 get weight 1
  // and those at 2, 3 and 4 get 0, a split strong enough to change the layout.
  for (size_t i = 0; i < weights.size(); ++i) weights[i] = points[3 * i] <= 1.0 ? 1.0f : 0.0f;
  ASSERT_EQ(swardsmith_mesh_add_weight_map(ground.get(), "Wet", weights.data(), nullptr), SWARDSMITH_OK);
  SessionPtr session = openSession();
  ASSERT_EQ(swardsmith_set_scene(session.get(), ground.get(), nullptr), SWARDSMITH_OK);
  setValues(session.get(), {{"Grasses", 30}, {"Random seed", 3}});
  ASSERT_EQ(swardsmith_grow(session.get(), nullptr, nullptr), SWARDSMITH_OK) << swardsmith_last_error();
  // The layout without a map, kept for two comparisons: the mapped layout must differ from it, and
  // the last grow must return to it.
  const std::vector<double> without = pointsOf(swardsmith_result(session.get()));

  ASSERT_EQ(swardsmith_set_choice(session.get(), "Density map", "Wet"), SWARDSMITH_OK) << swardsmith_last_error();
  ASSERT_EQ(swardsmith_set_scene(session.get(), ground.get(), nullptr), SWARDSMITH_OK);
  // The list starts with "none" at 0, so the ground's single map is number 1. Reading it after the
  // scene is set again shows that the choice was carried over.
  EXPECT_EQ(getValue(session.get(), "Density map"), 1.0);
  ASSERT_EQ(swardsmith_grow(session.get(), nullptr, nullptr), SWARDSMITH_OK) << swardsmith_last_error();
  const std::vector<double> with = pointsOf(swardsmith_result(session.get()));
  EXPECT_NE(with, without);

  // A ground without the chosen map: growing fails until another choice is made.
  MeshPtr dry = gridMesh(4);
  ASSERT_EQ(swardsmith_set_scene(session.get(), dry.get(), nullptr), SWARDSMITH_OK);
  // The control reads 0 because this ground has no such map, yet the chosen name is still
  // remembered. That is why the grow below fails and names "Wet" instead of quietly growing
  // without a map.
  EXPECT_EQ(getValue(session.get(), "Density map"), 0.0);
  EXPECT_EQ(swardsmith_grow(session.get(), nullptr, nullptr), SWARDSMITH_ERROR_UNKNOWN_WEIGHT_MAP);
  EXPECT_NE(std::string(swardsmith_last_error()).find("\"Wet\""), std::string::npos);
  // Writing 0 looks like no change, since the control already reads 0, but it counts as a new
  // choice of "none" and drops the remembered name.
  ASSERT_EQ(swardsmith_set_value(session.get(), "Density map", 0), SWARDSMITH_OK);
  EXPECT_EQ(swardsmith_grow(session.get(), nullptr, nullptr), SWARDSMITH_OK) << swardsmith_last_error();
  // The two grids have the same shape and the seed is still 3, so the layout must match the first
  // one exactly.
  EXPECT_EQ(pointsOf(swardsmith_result(session.get())), without);
}

// A nonzero return asks the library to stop. The test is for 10 or more, not exactly 10, so a
// progress report that jumps from 8 to 12 still cancels. The user pointer must lead to an int that
// outlives the grow.
int cancelAtTheTenthStep(void *user, const char *, uint64_t done, uint64_t) {
  auto &calls = *static_cast<int *>(user);
  ++calls;
  return done >= 10;
}

// Cancelling is reported by a code of its own and still leaves a result, unlike running out of
// memory. The blade count is only required to be below 500, as progress steps need not match
// blades one for one.
TEST(LibraryGrow, ACancelledBuildKeepsTheBladesMade) {
  SessionPtr session = openSession();
  MeshPtr ground = gridMesh(3);
  ASSERT_EQ(swardsmith_set_scene(session.get(), ground.get(), nullptr), SWARDSMITH_OK);
  setValues(session.get(), {{"Grasses", 500}, {"Random seed", 2}});
  int calls = 0;
  EXPECT_EQ(swardsmith_grow(session.get(), cancelAtTheTenthStep, &calls), SWARDSMITH_CANCELLED);
  EXPECT_NE(std::string(swardsmith_last_error()).find("cancelled"), std::string::npos);
  EXPECT_GT(calls, 0);
  ASSERT_NE(swardsmith_result(session.get()), nullptr);
  EXPECT_LT(swardsmith_result_blades(session.get()), 500u);
  // The session goes on: the next grow runs whole.
  EXPECT_EQ(swardsmith_grow(session.get(), nullptr, nullptr), SWARDSMITH_OK);
  EXPECT_EQ(swardsmith_result_blades(session.get()), 500u);
}

// Under a capped address space, in a child process: exits 0 when the grow
// answers out of memory and hands back no grass; its message goes to
// standard error.
[[noreturn]] void growUnderCap(swardsmith_session *session) {
  // The cap is 64 shifted left by 20 bits, 64 MiB. Exit code 3 marks a cap that could not be set,
  // so it cannot be mistaken for code 1, a wrong answer from the grow.
  if (!capAddressSpace(uint64_t{64} << 20)) std::_Exit(3);
  const int status = swardsmith_grow(session, nullptr, nullptr);
  std::fprintf(stderr, "%s: %s\n", swardsmith_status_text(status), swardsmith_last_error());
  // _Exit runs no destructors or exit handlers in the capped process. The message above is already
  // out by then, since standard error is not buffered.
  std::_Exit(status == SWARDSMITH_ERROR_OUT_OF_MEMORY && !swardsmith_result(session) ? 0 : 1);
}

// EXPECT_EXIT runs the grow in a child process, so the cap does not touch the tests that follow.
TEST(LibraryGrow, AGrowThatRunsOutOfMemoryIsAnErrorWithNoGrass) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs more address space than the cap leaves";
#endif
  SessionPtr session = openSession();
  MeshPtr ground = gridMesh(3);
  ASSERT_EQ(swardsmith_set_scene(session.get(), ground.get(), nullptr), SWARDSMITH_OK);
  // The upper ends of the panel's ranges for blades and segments, to make the grow need more
  // memory than the cap leaves.
  setValues(session.get(), {{"Grasses", 20000}, {"Segmens", 25}, {"Random seed", 2}});
  // Matched against the child's standard error. The number of blades made before memory ran out
  // may vary, so the pattern accepts any number and either verb.
  EXPECT_EXIT(growUnderCap(session.get()), ::testing::ExitedWithCode(0),
              "not enough memory for 20000 blades; [0-9]+ (was|were) made");
}

// Goes through failures one after another on a single session, which must stay usable after each.
// The order matters at the end, where the session is closed to reach the last error.
TEST(LibraryErrors, ComeBackAsCodesWithAMessage) {
  SessionPtr session = openSession();
  MeshPtr empty(swardsmith_mesh_new());
  ASSERT_EQ(swardsmith_set_scene(session.get(), empty.get(), nullptr), SWARDSMITH_OK);
  EXPECT_EQ(swardsmith_grow(session.get(), nullptr, nullptr), SWARDSMITH_ERROR_NO_POLYGONS);
  EXPECT_STRNE(swardsmith_last_error(), "");
  EXPECT_EQ(swardsmith_result(session.get()), nullptr);

  MeshPtr ground = gridMesh(1);
  ASSERT_EQ(swardsmith_set_scene(session.get(), ground.get(), nullptr), SWARDSMITH_OK);
  struct Case {
    int status;
    int expected;
    const char *mentions;
  };
  // The calls run while this array is filled, in the order listed. By the time the loop compares
  // them, the last error text belongs to the final call, so only the codes are checked here;
  // mentions just labels a failing case.
  const Case cases[] = {
      {swardsmith_set_value(session.get(), "Grass count", 5), SWARDSMITH_ERROR_UNKNOWN_CONTROL, "Grass count"},
      {swardsmith_set_choice(session.get(), "Density map", "Dry"), SWARDSMITH_ERROR_UNKNOWN_WEIGHT_MAP, "Dry"},
      {swardsmith_set_choice(session.get(), "Shape type", "Round"), SWARDSMITH_ERROR_VALUE, "Standard: M"},
      {swardsmith_set_value(session.get(), "Grasses", 2.5), SWARDSMITH_ERROR_VALUE, "whole number"},
      {swardsmith_set_value(session.get(), "Make grass", 1), SWARDSMITH_ERROR_VALUE, "Make grass"},
      {swardsmith_preset_apply(session.get(), "no-such-preset"), SWARDSMITH_ERROR_PRESET, "no-such-preset"},
      {swardsmith_preset_save(session.get(), "../outside", 0), SWARDSMITH_ERROR_PRESET, "../outside"},
  };
  for (const Case &c : cases) EXPECT_EQ(c.status, c.expected) << c.mentions;
  // Each message names its subject; check them one call at a time.
  swardsmith_set_value(session.get(), "Grass count", 5);
  EXPECT_NE(std::string(swardsmith_last_error()).find("Grass count"), std::string::npos);
  swardsmith_set_choice(session.get(), "Density map", "Dry");
  EXPECT_NE(std::string(swardsmith_last_error()).find("\"Dry\""), std::string::npos);
  EXPECT_NE(std::string(swardsmith_last_error()).find("none"), std::string::npos);

  swardsmith_session *second = nullptr;
  // The first session is still open, so a second is refused and the output pointer stays null.
  EXPECT_EQ(swardsmith_open(nullptr, &second), SWARDSMITH_ERROR_BUSY);
  EXPECT_EQ(second, nullptr);

  swardsmith_session *broken = nullptr;
  // Must come before the next open; otherwise that call would answer busy and the missing module
  // would not be tested.
  session.reset();
  EXPECT_EQ(swardsmith_open("/nonexistent/swardsmith2.so", &broken), SWARDSMITH_ERROR_MODULE);
  EXPECT_NE(std::string(swardsmith_last_error()).find("/nonexistent/swardsmith2.so"), std::string::npos);
}

// Each refused call breaks one rule of an otherwise valid triangle, so a failure points to the
// rule concerned. The polygon count is then read to show that none of them left a partial mesh,
// before the good triangle is accepted.
TEST(LibraryErrors, MalformedMeshesAreRefused) {
  MeshPtr mesh(swardsmith_mesh_new());
  const double points[] = {0, 0, 0, 1, 0, 0, 1, 0, 1};
  const uint32_t three[] = {3};
  const uint32_t zero[] = {0};
  const uint32_t good[] = {0, 1, 2};
  // Three points allow the indices 0 to 2, so 3 is the first one out of range, and the message
  // must name it.
  const uint32_t outside[] = {0, 1, 3};
  EXPECT_EQ(swardsmith_mesh_set_geometry(mesh.get(), points, 3, three, 1, outside, 3), SWARDSMITH_ERROR_ARGUMENT);
  EXPECT_NE(std::string(swardsmith_last_error()).find("point 3"), std::string::npos);
  // The polygon claims three corners but the list is said to hold two; the sizes must add up to
  // the corner total.
  EXPECT_EQ(swardsmith_mesh_set_geometry(mesh.get(), points, 3, three, 1, good, 2), SWARDSMITH_ERROR_ARGUMENT);
  EXPECT_EQ(swardsmith_mesh_set_geometry(mesh.get(), points, 3, zero, 1, good, 0), SWARDSMITH_ERROR_ARGUMENT);
  EXPECT_EQ(swardsmith_mesh_set_geometry(mesh.get(), nullptr, 3, three, 1, good, 3), SWARDSMITH_ERROR_ARGUMENT);
  EXPECT_EQ(swardsmith_mesh_polygon_count(mesh.get()), 0u) << "a refused mesh is left as it was";
  ASSERT_EQ(swardsmith_mesh_set_geometry(mesh.get(), points, 3, three, 1, good, 3), SWARDSMITH_OK);
  // With one name only index 0 is valid.
  const int32_t badSurface[] = {2};
  const char *names[] = {"Meadow"};
  EXPECT_EQ(swardsmith_mesh_set_surfaces(mesh.get(), badSurface, names, 1), SWARDSMITH_ERROR_ARGUMENT);
  float weight[] = {1, 1, 1};
  EXPECT_EQ(swardsmith_mesh_add_weight_map(mesh.get(), "", weight, nullptr), SWARDSMITH_ERROR_ARGUMENT);
  EXPECT_EQ(swardsmith_mesh_write(mesh.get(), "/tmp/grass.txt"), SWARDSMITH_ERROR_FILE);
  swardsmith_mesh *read = nullptr;
  EXPECT_EQ(swardsmith_mesh_read("/nonexistent/ground.obj", &read), SWARDSMITH_ERROR_FILE);
  EXPECT_NE(std::string(swardsmith_last_error()).find("/nonexistent/ground.obj"), std::string::npos);
  EXPECT_EQ(read, nullptr);
}

// Searches the controls in order and compares the name alone, not the data name. When nothing
// matches it records a failure and returns 0, so the caller goes on with the first control and may
// report further mismatches.
size_t controlIndex(swardsmith_session *session, const std::string &name) {
  for (size_t i = 0; i < swardsmith_control_count(session); ++i) {
    swardsmith_control control{};
    swardsmith_control_info(session, i, &control);
    if (name == control.name) return i;
  }
  ADD_FAILURE() << "no control " << name;
  return 0;
}

// Checks that the description a caller gets agrees with the panel the tool builds: ranges, groups,
// pop-up choices and enable rules. A change to the control table or the hints is likely to need a
// matching change here.
TEST(LibraryPanel, DescribesControlsGroupsAndRules) {
  SessionPtr session = openSession();
  EXPECT_STRNE(swardsmith_panel_title(session.get()), "");
  swardsmith_control control{};
  ASSERT_EQ(swardsmith_control_info(session.get(), controlIndex(session.get(), "Grasses"), &control), SWARDSMITH_OK);
  EXPECT_STREQ(control.kind, "integer");
  EXPECT_STREQ(control.group, "Basic");
  EXPECT_TRUE(control.has_range);
  EXPECT_EQ(control.minimum, 1);
  EXPECT_EQ(control.maximum, 20000);
  // Holds because the session is new and no control has been set yet.
  EXPECT_EQ(control.default_value, getValue(session.get(), "Grasses"));

  const size_t shape = controlIndex(session.get(), "Shape type");
  ASSERT_EQ(swardsmith_control_info(session.get(), shape, &control), SWARDSMITH_OK);
  ASSERT_EQ(control.choice_count, 6u);
  // Index 5 is the last of the six choices. The text is compared exactly as the tool spells it.
  EXPECT_STREQ(swardsmith_control_choice(session.get(), shape, 5), "Low Resoulution: -");
  ASSERT_EQ(swardsmith_control_info(session.get(), controlIndex(session.get(), "Make grass"), &control), SWARDSMITH_OK);
  // A button is listed among the controls but has no value to get or set.
  EXPECT_FALSE(control.has_value);

  ASSERT_EQ(swardsmith_group_count(session.get()), 2u);
  const char *label = nullptr;
  size_t members = 0;
  int tab = 0;
  ASSERT_EQ(swardsmith_group_info(session.get(), 1, &label, &members, &tab), SWARDSMITH_OK);
  EXPECT_STREQ(label, "Advanced");
  EXPECT_EQ(tab, 1);
  EXPECT_GT(members, 0u);
  // One rule for each enable message in the panel's hints: the inactive tool, the two on the
  // background template, and size by area.
  EXPECT_EQ(swardsmith_rule_count(session.get()), 4u);

  // An enable rule follows its controller; names, data names and ids all find a control.
  int enabled = -1;
  const char *message = nullptr;
  ASSERT_EQ(swardsmith_set_value(session.get(), "Size Depends on polygon area", 0), SWARDSMITH_OK);
  ASSERT_EQ(swardsmith_control_enabled(session.get(), "Dependence power", &enabled, &message), SWARDSMITH_OK);
  EXPECT_EQ(enabled, 0);
  EXPECT_STREQ(message, "Enable size depends on polygon area");
  // The same control as two calls above, now addressed by its id; switching it to 1 must enable
  // "Dependence power" again.
  ASSERT_EQ(swardsmith_set_value(session.get(), "0x8007", 1), SWARDSMITH_OK);
  ASSERT_EQ(swardsmith_control_enabled(session.get(), "Dependence power", &enabled, &message), SWARDSMITH_OK);
  EXPECT_EQ(enabled, 1);
  // Set by the data name and read back by the label, which shows that both lead to the same field.
  ASSERT_EQ(swardsmith_set_value(session.get(), "Bentd variations", 0.5), SWARDSMITH_OK);
  EXPECT_EQ(getValue(session.get(), "Bend variations"), 0.5);

  // The tool's entry rules apply as in the panel.
  setValues(session.get(), {{"Segmens", 1}, {"Length", -1}});
  // Values out of bounds are corrected, not refused: both sets succeed, and reading back gives 2
  // for the segments and 0.1 for the length.
  EXPECT_EQ(getValue(session.get(), "Segmens"), 2);
  EXPECT_EQ(getValue(session.get(), "Length"), 0.1);
}

// Runs the preview twice with different blade counts, then on an empty scene, where it must fail
// just as a grow does.
TEST(LibraryPreview, DrawsLinesOverTheGround) {
  SessionPtr session = openSession();
  MeshPtr ground = gridMesh(2);
  ASSERT_EQ(swardsmith_set_scene(session.get(), ground.get(), nullptr), SWARDSMITH_OK);
  setValues(session.get(), {{"Preview grasses", 5}, {"Random seed", 4}});
  size_t count = 0;
  ASSERT_EQ(swardsmith_preview(session.get(), &count), SWARDSMITH_OK) << swardsmith_last_error();
  ASSERT_GT(count, 0u);
  // Six floats per line, so 6 * i is the first coordinate of line i. The preview call must come
  // first, as it supplies the count that sizes this buffer.
  std::vector<float> lines(count * 6);
  ASSERT_EQ(swardsmith_preview_lines(session.get(), lines.data()), SWARDSMITH_OK);
  for (size_t i = 0; i < count; ++i) {
    // The ground spans 0 to 2 in x; the half unit on each side leaves room for blades that lean
    // over its edge.
    EXPECT_GE(lines[6 * i], -0.5f);
    EXPECT_LE(lines[6 * i], 2.5f);
  }
  setValues(session.get(), {{"Preview grasses", 10}});
  size_t more = 0;
  ASSERT_EQ(swardsmith_preview(session.get(), &more), SWARDSMITH_OK);
  // Ten blades must give more lines than five. The exact number is left open because it depends on
  // how a blade is sketched.
  EXPECT_GT(more, count);
  MeshPtr empty(swardsmith_mesh_new());
  ASSERT_EQ(swardsmith_set_scene(session.get(), empty.get(), nullptr), SWARDSMITH_OK);
  EXPECT_EQ(swardsmith_preview(session.get(), &count), SWARDSMITH_ERROR_NO_POLYGONS);
}

// Follows one preset through its life: saved, refused as a duplicate, replaced, listed, applied
// and deleted. The shelf is a scratch directory, so presets kept elsewhere are not touched.
TEST(LibraryPresets, SaveListApplyAndPicture) {
  const fs::path shelf = scratchDirectory("shelf");
  SessionPtr session = openSession();
  ASSERT_EQ(swardsmith_set_shelf(session.get(), shelf.c_str()), SWARDSMITH_OK);
  setValues(session.get(), {{"Random seed", 77}, {"Grasses", 123}});
  ASSERT_EQ(swardsmith_preset_save(session.get(), "tall meadow", 0), SWARDSMITH_OK) << swardsmith_last_error();
  // The last argument permits replacing. With 0 an existing name is an error; with 1 the save goes
  // through, and the list below still shows a single entry.
  EXPECT_EQ(swardsmith_preset_save(session.get(), "tall meadow", 0), SWARDSMITH_ERROR_PRESET);
  EXPECT_EQ(swardsmith_preset_save(session.get(), "tall meadow", 1), SWARDSMITH_OK);
  size_t count = 0;
  ASSERT_EQ(swardsmith_preset_list(session.get(), &count), SWARDSMITH_OK);
  // Fatal, because the name at index 0 is read next.
  ASSERT_EQ(count, 1u);
  EXPECT_STREQ(swardsmith_preset_name(session.get(), 0), "tall meadow");
  EXPECT_TRUE(fs::exists(swardsmith_preset_picture(session.get(), "tall meadow")));

  // Moves both settings away from the saved values; without this the checks after applying would
  // pass even if nothing were restored.
  setValues(session.get(), {{"Random seed", 1}, {"Grasses", 5}});
  ASSERT_EQ(swardsmith_preset_apply(session.get(), "tall meadow"), SWARDSMITH_OK) << swardsmith_last_error();
  EXPECT_EQ(getValue(session.get(), "Random seed"), 77);
  EXPECT_EQ(getValue(session.get(), "Grasses"), 123);
  ASSERT_EQ(swardsmith_preset_delete(session.get(), "tall meadow"), SWARDSMITH_OK);
  // The list is asked for again after the deletion, so the count comes from the shelf as it now
  // stands.
  ASSERT_EQ(swardsmith_preset_list(session.get(), &count), SWARDSMITH_OK);
  EXPECT_EQ(count, 0u);
  fs::remove_all(shelf);
}

}  // namespace
