#include "host/activation.h"

#include <cstring>
#include <string>
#include <vector>

#include "grass_tool_fixture.h"
#include "host/panel_callbacks.h"

namespace {

// The host's own values in the mouse slots, which the tool must leave alone.
int hostDown(void *, LWToolEvent *) { return 7; }
void hostMove(void *, LWToolEvent *) {}
void hostUp(void *, LWToolEvent *) {}

}  // namespace

using ActivationTest = GrassToolTest;

// What a host sees after the first activation: the defaults in the instance,
// active and asking for a build, and behind every slot the tool serves a
// callback that answers as the tool does, from the first build to done. The
// mouse slots keep the host's own functions.
TEST_F(ActivationTest, FirstActivationHandsTheHostTheDefaultsAndEveryCallback) {
  tool.down = hostDown;
  tool.move = hostMove;
  tool.up = hostUp;
  host.setWeightMapNames({"Moss", "Path"});
  addThreeQuads();

  ASSERT_EQ(activate(), AFUNC_OK);

  ASSERT_NE(local.instance, nullptr);
  EXPECT_EQ(view(), firstActivationView());
  EXPECT_EQ(densityChoices(), (std::vector<std::string>{"none", "Moss", "Path"}));
  EXPECT_EQ(tool.down, &hostDown);
  EXPECT_EQ(tool.move, &hostMove);
  EXPECT_EQ(tool.up, &hostUp);

  LWDVector position = {0, 0, 0};
  EXPECT_STREQ(tool.help(local.instance, nullptr), "Swardsmith2");
  EXPECT_EQ(tool.count(local.instance, nullptr), 0);
  EXPECT_EQ(tool.handle(local.instance, nullptr, 0, position), 0);
  EXPECT_EQ(tool.adjust(local.instance, nullptr, 0, position), 0);
  EXPECT_EQ(tool.start(local.instance, nullptr), 1);
  serveBuildRequest();  // the capture pass
  EXPECT_EQ(test(), LWT_TEST_NOTHING);
  EXPECT_TRUE(host.addedPoints.empty());

  pressMakeGrass();
  serveBuildRequest();  // the make pass
  EXPECT_FALSE(host.addedPoints.empty());
  // The default texts name the blades' surface and texture map.
  ASSERT_FALSE(host.addedPolygons.empty());
  EXPECT_EQ(host.addedPolygons[0].surface, "grass");
  ASSERT_FALSE(host.mapValues.empty());
  EXPECT_EQ(host.mapValues[0].type, LWVMAP_TXUV);
  EXPECT_EQ(host.mapValues[0].name, "grass");
  draw();
  EXPECT_FALSE(host.lines.empty());
  EXPECT_EQ(dirty(), 0);
  ASSERT_NE(tool.panel, nullptr);  // made and driven by the panel's own tests
  tool.event(local.instance, LWT_EVENT_ACTIVATE);
  EXPECT_NE(dirty(), 0);

  end();
  EXPECT_EQ(intValue(kIdActive), 0);
  done();
}

// A refused start hands the host nothing and leaves the module as loaded:
// the start after it is a first activation.
TEST_F(ActivationTest, OnlyClassVersionFourIsAccepted) {
  for (int version : {0, 3, 5, -4}) {
    SCOPED_TRACE(version);
    EXPECT_EQ(activate(version), AFUNC_BADVERSION);
    EXPECT_EQ(local.instance, nullptr);
    EXPECT_EQ(tool.done, nullptr);
  }
  ASSERT_EQ(activate(), AFUNC_OK);
  EXPECT_EQ(view(), firstActivationView());
}

TEST_F(ActivationTest, ARecordWithoutItsCallbackTableOrALookUpIsRefused) {
  local.tool = nullptr;
  EXPECT_EQ(activate(), AFUNC_BADVERSION);
  EXPECT_EQ(activateGrassTool(LWMESHEDITTOOL_VERSION, RecordingHost::globalFunc(), nullptr,
                              nullptr),
            AFUNC_BADVERSION);

  local.tool = &tool;
  EXPECT_EQ(activateGrassTool(LWMESHEDITTOOL_VERSION, nullptr, &local, nullptr), AFUNC_BADGLOBAL);
  EXPECT_EQ(local.instance, nullptr);

  ASSERT_EQ(activate(), AFUNC_OK);
  EXPECT_EQ(view(), firstActivationView());
}

// Every required service, and what a failure leaves behind: the host gets no
// instance and no callback, and once the service is offered again the next
// start serves the tool from its defaults with a capture pass.
TEST_F(ActivationTest, AMissingRequiredServiceFailsTheStart) {
  addThreeQuads();
  for (const char *service : {LWMONITOR_SERVICE, LWOBJECTFUNCS_SERVICE, LWXPANEL_SERVICE,
                              LWMESSAGEFUNCS_SERVICE}) {
    SCOPED_TRACE(service);
    resetModuleState();
    void *table = host.services_.at(service);
    host.removeService(service);
    LWToolFuncs funcs{};
    LWMeshEditTool offered{nullptr, &funcs, nullptr, nullptr, nullptr};

    EXPECT_EQ(activateGrassTool(LWMESHEDITTOOL_VERSION, RecordingHost::globalFunc(), &offered,
                                nullptr),
              AFUNC_BADGLOBAL);

    EXPECT_EQ(offered.instance, nullptr);
    EXPECT_EQ(funcs.done, nullptr);
    host.offerService(service, table);
    ASSERT_EQ(activate(), AFUNC_OK);
    EXPECT_EQ(view(), firstActivationView());
    EXPECT_TRUE(buildCaptures());
    done();
  }
}

// The monitor and the weight-map names come first, and the density map
// choices are collected before the panel, message, shelf and image services
// are asked for; every look-up is for transient use. Without the monitor the
// object service is still looked up, and the start stops there.
TEST_F(ActivationTest, ServicesAreLookedUpInTheOrderOfTheStart) {
  static std::vector<std::string> *calls;
  std::vector<std::string> seen;
  calls = &seen;
  static LWObjectFuncs objects{
      [](LWID) {
        calls->push_back("numVMaps");
        return 0;
      },
      [](LWID, int) -> const char * { return nullptr; },
  };
  host.offerService(LWOBJECTFUNCS_SERVICE, &objects);
  GlobalFunc *lookUp = [](const char *name, int mode) -> void * {
    calls->push_back(std::string(name) + " " + std::to_string(mode));
    return RecordingHost::globalFunc()(name, mode);
  };

  ASSERT_EQ(activateGrassTool(LWMESHEDITTOOL_VERSION, lookUp, &local, nullptr), AFUNC_OK);
  EXPECT_EQ(seen, (std::vector<std::string>{"LWM: Dynamic Monitor 0", "Scene Objects 3 0",
                                            "numVMaps", "LWXPanel 0", "Info Messages 2 0",
                                            "LWShelfFuncs 0", "Image Utility 0"}));

  seen.clear();
  host.removeService(LWMONITOR_SERVICE);
  EXPECT_EQ(activateGrassTool(LWMESHEDITTOOL_VERSION, lookUp, &local, nullptr), AFUNC_BADGLOBAL);
  EXPECT_EQ(seen, (std::vector<std::string>{"LWM: Dynamic Monitor 0", "Scene Objects 3 0"}));
}

TEST_F(ActivationTest, ShelfAndImageServicesAreOptional) {
  host.removeService(LWSHELFFUNCS_SERVICE);
  host.removeService(LWIMAGEUTIL_SERVICE);
  EXPECT_EQ(activate(), AFUNC_OK);
  EXPECT_TRUE(fakes.subscriptions.empty());
  // The panel and the messages serve as ever; the preset buttons do nothing.
  EXPECT_NE(tool.panel(local.instance), nullptr);
  onAbout(nullptr, kIdAbout);
  EXPECT_EQ(host.messages.size(), 1u);
  fakes.trace.clear();
  onPresets(nullptr, kIdPresets);
  onAddPreset(nullptr, kIdAddPreset);
  EXPECT_TRUE(fakes.trace.empty());
}

TEST_F(ActivationTest, ALaterActivationKeepsTheSettingsAndRereadsTheWeightMaps) {
  host.setWeightMapNames({"Moss"});
  ASSERT_EQ(activate(), AFUNC_OK);
  ASSERT_EQ(setInt(kIdGrasses, 321), LWXPRC_DRAW);
  ASSERT_EQ(setInt(kIdRandomSeed, 0), LWXPRC_DRAW);
  ASSERT_EQ(setInt(kIdDensityMap, 2), LWXPRC_DRAW);
  ASSERT_EQ(setDouble(kIdBend, 0.75), LWXPRC_DRAW);
  const ToolView left = view();
  end();
  done();

  host.setWeightMapNames({"Moss", "Path", "Edge"});
  ASSERT_EQ(activate(), AFUNC_OK);

  ToolView expected = left;
  expected.ints[kIdActive] = 1;
  expected.test = LWT_TEST_UPDATE;
  EXPECT_EQ(view(), expected);
  EXPECT_EQ(intValue(kIdGrasses), 321);
  EXPECT_EQ(intValue(kIdRandomSeed), 0);
  EXPECT_EQ(intValue(kIdDensityMap), 2);
  EXPECT_TRUE(buildCaptures());
  EXPECT_EQ(densityChoices(), (std::vector<std::string>{"none", "Moss", "Path", "Edge"}));
}
