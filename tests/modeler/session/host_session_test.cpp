// The session driving the real grass module, as the command line and the
// window do.
#include "session/host_session.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "session/added_geometry.h"

#ifdef SWARDSMITH_MODULE_PATH

namespace {

// Control ids of the tool's panel. The same numbers stand in the group member lists checked below,
// so a change of id has to be made in both places.
constexpr uint32_t kGrasses = 0x8002;
constexpr uint32_t kClosed = 0x8008;
constexpr uint32_t kSizeByArea = 0x8007;
constexpr uint32_t kDependencePower = 0x8027;
constexpr uint32_t kShapeType = 0x8024;
constexpr uint32_t kWidth = 0x8005;
constexpr uint32_t kDensityMap = 0x8014;
constexpr uint32_t kRandomSeed = 0x8013;

// n x n unit quads in the plane y = 0, facing up, with a weight map "Wet".
Layer groundLayer(int n, Scene &scene) {
  Layer layer;
  layer.number = 1;
  const float wet = 0.5f;
  for (int z = 0; z <= n; ++z) {
    for (int x = 0; x <= n; ++x) {
      // Points are numbered row by row, so the point at (x, z) has index z * (n + 1) + x; the
      // quads below depend on this.
      const uint32_t p = layer.addPoint({double(x), 0.0, double(z)});
      // The first pass creates the map and later ones find it again by type, name and dimension.
      layer.vertexMap(LWVMAP_WGHT, "Wet", 1).set(p, &wet);
    }
  }
  // The index belongs to the scene passed in, so the layer is meant for that scene or for one that
  // gives "Ground" the same index.
  const int32_t surface = scene.tagIndex("Ground");
  for (int z = 0; z < n; ++z) {
    for (int x = 0; x < n; ++x) {
      const uint32_t a = uint32_t(z * (n + 1) + x);
      // Goes along z first and then along x, which makes the quad face up; with n = 2 the first
      // quad is 0, 3, 4, 1. The reverse order would face it down.
      const uint32_t quad[] = {a, a + uint32_t(n + 1), a + uint32_t(n + 2), a + 1};
      layer.addPolygon(LWPOLTYPE_FACE, quad, 4, surface);
    }
  }
  return layer;
}

Scene groundScene(int n) {
  Scene scene;
  scene.layers.push_back(groundLayer(n, scene));
  return scene;
}

// Cancels at the k-th step of the monitor that builds the blades.
class CancelAtStep : public ProgressView {
 public:
  explicit CancelAtStep(uint64_t k) : k_(k) {}
  bool advanced(const MonitorProgress &progress) override {
    // Returning true asks for the cancel. The text is compared because other monitors may report
    // too, and only the blade-building one should be stopped.
    return progress.text == "Creating grasses...." && progress.done >= k_;
  }

 private:
  uint64_t k_;
};

class HostSessionTest : public ::testing::Test {
 protected:
  // Starts a session on the scene: load the module, set the scene, activate the tool, then let it
  // settle. The scene must be in place before activation, because the tool looks at its layers
  // then. Background is a layer index, with -1 for none. The fatal assertions need a function
  // returning void, which is why the session is kept in a member.
  void open(Scene scene, int background = -1) {
    std::string error;
    // Ends the previous session before the module is opened again, so that two never run side by
    // side in a test that opens twice.
    session.reset();
    session = HostSession::open(SWARDSMITH_MODULE_PATH, error);
    ASSERT_NE(session, nullptr) << error;
    ASSERT_TRUE(session->setScene(std::move(scene), 0, background, error)) << error;
    ASSERT_TRUE(session->activate(error)) << error;
    ASSERT_NE(session->panel(), nullptr);
    session->settle();
  }
  // Changes a value the way the panel does, through the tool's set callback. It needs a session
  // that open has started, and expects the tool to answer with a redraw.
  void set(uint32_t id, int32_t value) {
    int result = 0;
    ASSERT_TRUE(setIntegerValue(*session->panel(), id, value, result));
    EXPECT_EQ(result, LWXPRC_DRAW);
  }

  std::unique_ptr<HostSession> session;
};

TEST_F(HostSessionTest, BuildsThePanelFromTheToolsOwnLists) {
  open(groundScene(2));
  const PanelModel &panel = *session->panel();
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(session->services().panels.hintErrors().empty())
      << session->services().panels.hintErrors().front();
  EXPECT_EQ(panel.title, "Quen's Swardsmith2");
  ASSERT_NE(findGroup(panel, 0x801f), nullptr);
  EXPECT_EQ(findGroup(panel, 0x801f)->label, "Basic");
  // The order of the ids is compared too, since it is the order in which the tool lists the
  // group's members.
  EXPECT_EQ(findGroup(panel, 0x801f)->members,
            (std::vector<uint32_t>{0x8024, 0x8002, 0x8003, 0x8004, 0x8005, 0x8006, 0x8009, 0x800a,
                                   0x800b, 0x800c, 0x800e, 0x8013}));
  EXPECT_EQ(findGroup(panel, 0x8020)->label, "Advanced");
  EXPECT_EQ(findGroup(panel, 0x8020)->members,
            (std::vector<uint32_t>{0x8007, 0x8027, 0x8008, 0x800d, 0x800f, 0x8010, 0x8011, 0x8012,
                                   0x8014}));
  ASSERT_EQ(panel.tabs.size(), 1u);
  EXPECT_EQ(panel.tabs[0].groups, (std::vector<uint32_t>{0x801f, 0x8020}));
  ASSERT_EQ(panel.rules.size(), 4u);
  EXPECT_EQ(panel.rules[0].message, "Tool is currently inactive.");
  EXPECT_EQ(panel.rules[3].targets, std::vector<uint32_t>{kDependencePower});
  const PanelControl &grasses = *findControl(panel, kGrasses);
  EXPECT_TRUE(grasses.hasRange);
  EXPECT_EQ(grasses.minimum, 1);
  EXPECT_EQ(grasses.maximum, 20000);
  EXPECT_EQ(findControl(panel, 0x8023)->maximum, 50);
  for (uint32_t hidden : {0x8018u, 0x8025u, 0x8026u}) EXPECT_TRUE(findControl(panel, hidden)->hidden);
  EXPECT_EQ(findControl(panel, kShapeType)->choices.size(), 6u);
  // The spelling is the tool's own, here and in "Bentd variations" below. Correcting it in the
  // test alone would make the comparison fail.
  EXPECT_EQ(findControl(panel, kShapeType)->choices[5], "Low Resoulution: -");
  // The tool offers "none" and then the weight maps it finds in the scene; "Wet" is the one
  // groundLayer adds.
  EXPECT_EQ(findControl(panel, kDensityMap)->choices, (std::vector<std::string>{"none", "Wet"}));
  EXPECT_NE(findControl(panel, 0x801b)->onDraw, nullptr);
  EXPECT_EQ(findControl(panel, 0x800d)->dataName, "Bentd variations");
  const std::vector<uint32_t> outside = ungroupedControls(panel);
  EXPECT_NE(std::find(outside.begin(), outside.end(), 0x8023u), outside.end());
  PanelDrawing thumbnail;
  ASSERT_TRUE(drawControl(*session->panel(), 0x801b, thumbnail, 128, 128));
  EXPECT_FALSE(thumbnail.lines.empty());
}

TEST_F(HostSessionTest, EnableRulesFollowTheToolState) {
  open(groundScene(2));
  const PanelModel &panel = *session->panel();
  // No background polygons: "Closed" off, "Shape type" and "Width" on.
  ASSERT_NE(disablingRule(panel, kClosed), nullptr);
  EXPECT_EQ(disablingRule(panel, kClosed)->message, "Need a template in background layer.");
  EXPECT_EQ(disablingRule(panel, kShapeType), nullptr);
  EXPECT_NE(disablingRule(panel, kDependencePower), nullptr);
  set(kSizeByArea, 1);
  EXPECT_EQ(disablingRule(panel, kDependencePower), nullptr);

  Scene withTemplate = groundScene(2);
  // Takes the tag that groundLayer registers. "Ground" is the first tag in both scenes, index 0,
  // so the layer's surface index is also right in withTemplate.
  Scene ignored;
  withTemplate.layers.push_back(groundLayer(1, ignored));
  open(std::move(withTemplate), 1);
  // The panel is fetched anew, because open has replaced the session and the reference taken at
  // the top belonged to the old one.
  EXPECT_EQ(disablingRule(*session->panel(), kClosed), nullptr);
  ASSERT_NE(disablingRule(*session->panel(), kWidth), nullptr);
  EXPECT_EQ(disablingRule(*session->panel(), kWidth)->message,
            "There is a template in background layer.");
}

TEST_F(HostSessionTest, MakeGrassAddsEveryBladeToTheForeground) {
  open(groundScene(3));
  set(kGrasses, 12);
  // Remembers how much geometry the layer has before the build, here 16 points and 9 quads, so
  // that the grass can be told from the ground afterwards.
  const LayerMark mark = session->foregroundMark();
  // Clears the counts first, so that the totals below cover this build alone.
  session->resetCounts();
  ASSERT_TRUE(session->pressMakeGrass());
  const BuildCounts &counts = session->counts();
  EXPECT_EQ(counts.blades, 12u);
  EXPECT_FALSE(counts.cancelled);
  EXPECT_EQ(counts.pointsAdded, 12u * 26u);  // "Standard: M", 5 segments
  EXPECT_EQ(counts.polygonsAdded, 12u * 20u);
  const Layer &ground = session->foregroundLayer();
  EXPECT_EQ(ground.points.size(), mark.points + 12 * 26);
  ASSERT_NE(ground.findVertexMap(LWVMAP_WGHT, "SW_thick"), nullptr);
  ASSERT_NE(ground.findVertexMap(LWVMAP_TXUV, "grass"), nullptr);
  // The mark's polygon count is also the index of the first polygon added after it, here 9.
  const ScenePolygon &blade = ground.polygons[mark.polygons];
  EXPECT_EQ(session->scene().tags[size_t(blade.colourTag)], "Green");

  // Cuts out what was added after the mark: 12 blades with 312 points and 240 polygons, their
  // indices starting again at 0.
  const Scene grass = addedGeometry(session->scene(), 0, mark);
  ASSERT_EQ(grass.layers.size(), 1u);
  EXPECT_EQ(grass.layers[0].points.size(), 12u * 26u);
  EXPECT_EQ(grass.layers[0].polygons.size(), 12u * 20u);
  EXPECT_EQ(grass.layers[0].findVertexMap(LWVMAP_WGHT, "SW_thick")->size(), 12u * 26u);
  // The ground's points alone carry "Wet", so the map has no entry among the blades and is left
  // out.
  EXPECT_EQ(grass.layers[0].findVertexMap(LWVMAP_WGHT, "Wet"), nullptr);
  EXPECT_EQ(grass.layers[0].points[0], ground.points[mark.points]);
  session->finish();
  EXPECT_FALSE(session->running());
}

TEST_F(HostSessionTest, ACancelKeepsTheBladesMadeAndCountsThem) {
  open(groundScene(3));
  set(kGrasses, 50);
  // The cancel arrives with the report of step 10, before the tenth blade is added, so nine blades
  // remain with 9 * 26 = 234 points.
  CancelAtStep cancel(10);
  session->setProgressView(&cancel);
  session->resetCounts();
  ASSERT_TRUE(session->pressMakeGrass());
  EXPECT_TRUE(session->counts().cancelled);
  EXPECT_EQ(session->counts().blades, 9u);
  EXPECT_EQ(session->counts().pointsAdded, 9u * 26u);
  // A cancelled build must still close its monitor.
  EXPECT_EQ(session->services().monitor.openMonitors(), 0u);
}

TEST_F(HostSessionTest, NoPolygonsIsTheToolsMessageAndNothingIsAdded) {
  Scene curves;
  Layer &layer = curves.layers.emplace_back();
  for (double x : {0.0, 1.0, 2.0}) layer.addPoint({x, 0, 0});
  const uint32_t curve[] = {0, 1, 2};
  layer.addPolygon(LWPOLTYPE_CURV, curve, 3, kNoTag);
  open(std::move(curves));
  // The complaint comes during activation, before any button is pressed, and open succeeds all the
  // same.
  ASSERT_EQ(session->services().messages.errorCount(), 1u);
  const HostMessage &message = session->services().messages.shown()[0];
  EXPECT_EQ(message.first, "NURBS not supported.");
  EXPECT_EQ(message.second, "Need some polys in foreground layer.");
  session->resetCounts();
  // The outcome is judged by the scene, not by the return value: no points are added and the
  // curve's three remain.
  session->pressMakeGrass();
  EXPECT_EQ(session->counts().pointsAdded, 0u);
  EXPECT_EQ(session->foregroundLayer().points.size(), 3u);
}

TEST_F(HostSessionTest, PreviewDrawsLinesOverTheCapturedPolygons) {
  open(groundScene(2));
  const std::vector<PreviewLine> lines = session->drawPreview();
  ASSERT_FALSE(lines.empty());
  for (const PreviewLine &line : lines) {
    // The ground reaches from 0 to 2 in x, and the blades may lean over its edge by half a unit.
    EXPECT_GE(line[0], -0.5f);
    EXPECT_LE(line[0], 2.5f);
  }
  EXPECT_EQ(session->foregroundLayer().polygons.size(), 4u);  // the preview adds nothing
}

TEST_F(HostSessionTest, AFixedSeedGrowsTheSameGrassPointForPoint) {
  std::vector<Position> first;
  // Each run has a session of its own, so equal results come from the seed and not from state left
  // by the run before.
  for (int run = 0; run < 2; ++run) {
    open(groundScene(3));
    set(kRandomSeed, 77);
    set(kGrasses, 20);
    ASSERT_TRUE(session->pressMakeGrass());
    const std::vector<Position> &points = session->foregroundLayer().points;
    if (run == 0) {
      // Keeps a copy, because the referenced points go away with the session at the end of this
      // run.
      first = points;
    } else {
      EXPECT_EQ(points, first);
    }
    session.reset();
  }
}

}  // namespace

#endif
