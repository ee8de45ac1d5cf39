#include "host/activation.h"

#include <cstring>
#include <string>
#include <vector>

#include "grass_tool_fixture.h"
#include "host/panel_callbacks.h"

namespace {

bool sameBytes(const GrassSettings &a, const GrassSettings &b) {
  // Compares whole records, so a setting added later is covered without touching the tests;
  // padding bytes take part as well.
  return std::memcmp(&a, &b, sizeof a) == 0;
}

std::vector<std::string> densityNames() {
  std::vector<std::string> names;
  const char *const *entry = moduleState().densityMapNames.get();
  // The name array ends with a null entry, and the array itself may be null before the first
  // activation.
  for (; entry && *entry; ++entry) names.emplace_back(*entry);
  return names;
}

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
  const GrassSettings &instance = *static_cast<const GrassSettings *>(local.instance);
  GrassSettings expected = makeDefaultSettings();
  expected.active = 1;
  expected.testCode = LWT_TEST_UPDATE;
  EXPECT_TRUE(sameBytes(instance, expected));
  EXPECT_EQ(densityNames(), (std::vector<std::string>{"none", "Moss", "Path"}));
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
  draw();
  EXPECT_FALSE(host.lines.empty());
  EXPECT_EQ(dirty(), 0);
  ASSERT_NE(tool.panel, nullptr);  // made and driven by the panel's own tests
  tool.event(local.instance, LWT_EVENT_ACTIVATE);
  EXPECT_NE(dirty(), 0);

  end();
  EXPECT_EQ(instance.active, 0);
  done();
}

TEST_F(ActivationTest, OnlyClassVersionFourIsAccepted) {
  for (int version : {0, 3, 5, -4}) {
    SCOPED_TRACE(version);
    const GrassSettings before = record();
    EXPECT_EQ(activate(version), AFUNC_BADVERSION);
    EXPECT_TRUE(sameBytes(record(), before));
    EXPECT_EQ(state().firstActivationDone, false);
    EXPECT_EQ(state().densityMaps, nullptr);
    EXPECT_EQ(local.instance, nullptr);
    EXPECT_EQ(tool.done, nullptr);
  }
}

TEST_F(ActivationTest, ARecordWithoutItsCallbackTableOrALookUpIsRefused) {
  local.tool = nullptr;
  EXPECT_EQ(activate(), AFUNC_BADVERSION);
  EXPECT_EQ(activateGrassTool(LWMESHEDITTOOL_VERSION, RecordingHost::globalFunc(), nullptr,
                              nullptr),
            AFUNC_BADVERSION);
  EXPECT_EQ(state().firstActivationDone, false);

  local.tool = &tool;
  EXPECT_EQ(activateGrassTool(LWMESHEDITTOOL_VERSION, nullptr, &local, nullptr), AFUNC_BADGLOBAL);
  EXPECT_EQ(local.instance, nullptr);
}

// Every required service, and what a failure leaves behind: the settings
// copied and `active` set in every case, the density map list and the build
// request only once the monitor and object services were found.
TEST_F(ActivationTest, AMissingRequiredServiceFailsTheStart) {
  struct Case {
    const char *service;
    bool densityMapsBuilt;
  };
  const Case cases[] = {
      {LWMONITOR_SERVICE, false},
      {LWOBJECTFUNCS_SERVICE, false},
      {LWXPANEL_SERVICE, true},
      {LWMESSAGEFUNCS_SERVICE, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.service);
    resetModuleState();
    void *table = host.services_.at(c.service);
    host.removeService(c.service);
    LWToolFuncs funcs{};
    LWMeshEditTool offered{nullptr, &funcs, nullptr, nullptr, nullptr};
    state().captureNeeded = false;

    EXPECT_EQ(activateGrassTool(LWMESHEDITTOOL_VERSION, RecordingHost::globalFunc(), &offered,
                                nullptr),
              AFUNC_BADGLOBAL);

    EXPECT_EQ(record().active, 1);
    EXPECT_EQ(record().grassCount, state().defaultSettings.grassCount);
    EXPECT_EQ(state().densityMaps != nullptr, c.densityMapsBuilt);
    EXPECT_EQ(record().testCode, c.densityMapsBuilt ? LWT_TEST_UPDATE : 0);
    EXPECT_EQ(state().captureNeeded, c.densityMapsBuilt);
    EXPECT_EQ(offered.instance, nullptr);
    EXPECT_EQ(funcs.done, nullptr);
    host.offerService(c.service, table);
  }
}

// The monitor and the weight-map names come first, and the density map
// choices are collected before the panel, message, shelf and image services
// are asked for; every look-up is for transient use. Without the monitor the
// object service is still looked up, and the start stops there.
TEST_F(ActivationTest, ServicesAreLookedUpInTheOrderOfTheStart) {
  // A lambda without captures converts to the plain function pointer the host interface needs, but
  // it cannot reach local variables. The static pointer gives it the list of this run.
  static std::vector<std::string> *calls;
  std::vector<std::string> seen;
  calls = &seen;
  // Reporting zero maps puts the moment of the name collection into the list without a need for
  // real names.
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
  // The last number of a look-up entry is the mode, 0 for transient use; "numVMaps" marks where
  // the map names are collected between the look-ups.
  EXPECT_EQ(seen, (std::vector<std::string>{"LWM: Dynamic Monitor 0", "Scene Objects 3 0",
                                            "numVMaps", "LWXPanel 0", "Info Messages 2 0",
                                            "LWShelfFuncs 0", "Image Utility 0"}));

  // The list is emptied so that the second start is compared on its own.
  seen.clear();
  host.removeService(LWMONITOR_SERVICE);
  EXPECT_EQ(activateGrassTool(LWMESHEDITTOOL_VERSION, lookUp, &local, nullptr), AFUNC_BADGLOBAL);
  EXPECT_EQ(seen, (std::vector<std::string>{"LWM: Dynamic Monitor 0", "Scene Objects 3 0"}));
}

TEST_F(ActivationTest, ShelfAndImageServicesAreOptional) {
  host.removeService(LWSHELFFUNCS_SERVICE);
  host.removeService(LWIMAGEUTIL_SERVICE);
  EXPECT_EQ(activate(), AFUNC_OK);
  // Without the shelf service there is no client to register, so the pointer stays null while the
  // start still succeeds.
  EXPECT_EQ(state().shelfClient, nullptr);
  EXPECT_EQ(state().hostGlobals.shelfFuncs, nullptr);
  EXPECT_NE(state().hostGlobals.messageFuncs, nullptr);
  EXPECT_NE(state().hostGlobals.panelFuncs, nullptr);
}

TEST_F(ActivationTest, ALaterActivationKeepsTheSettingsAndRereadsTheWeightMaps) {
  host.setWeightMapNames({"Moss"});
  ASSERT_EQ(activate(), AFUNC_OK);
  record().grassCount = 321;
  record().randomSeed = 0;
  record().densityMapIndex = 2;
  std::strcpy(record().surfaceName, "turf");
  end();
  done();

  host.setWeightMapNames({"Moss", "Path", "Edge"});
  ASSERT_EQ(activate(), AFUNC_OK);

  EXPECT_EQ(record().grassCount, 321);
  EXPECT_EQ(record().randomSeed, 0);
  EXPECT_EQ(record().densityMapIndex, 2);
  EXPECT_STREQ(record().surfaceName, "turf");
  EXPECT_EQ(record().active, 1);
  EXPECT_EQ(record().testCode, LWT_TEST_UPDATE);
  EXPECT_EQ(state().captureNeeded, true);
  EXPECT_EQ(densityNames(), (std::vector<std::string>{"none", "Moss", "Path", "Edge"}));
}
