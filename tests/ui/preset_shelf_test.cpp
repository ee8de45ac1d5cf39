/*
 * Checks how the tool's settings travel to and from the host's preset shelf: the subscription at
 * start, the two panel buttons, and the preset data themselves. A save writes twenty four-byte
 * items in a fixed order, and a load reads them back into the tool record in the same order.
 * Doubles pass through float on the way, so expected values are rounded the same way before
 * comparing. A load does not apply the panel's entry rules, keeps the record's value for items it
 * cannot use, and leaves the tool active.
 */
#include "ui/preset_shelf.h"

#include <cfloat>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "support/preset_items.h"
#include "ui/tool_panel.h"
#include "ui_test_fixture.h"

namespace {

// A subscription is already open when a test body starts, so shelfClient is set and the first
// recorded subscription is the fixture's. The helpers saved() and load() call the preset callbacks
// directly, without the shelf.
class PresetShelfTest : public UiTest {
 protected:
  // Settings unlike the defaults in every stored field.
  static GrassSettings distinctSettings() {
    // Starting from the defaults fills the fields that are not stored. Values such as 0.1 have no
    // exact float, so a round trip shows the rounding.
    GrassSettings s = moduleState().defaultSettings;
    s.grassCount = 321;
    s.segmentCount = 7;
    s.bladeLength = 0.1;
    s.bladeWidth = 0.03;
    s.sizeVariation = 0.45;
    s.sizeByArea = 1;
    s.closed = 1;
    s.bladeShape = 0.7;
    s.crook = 0.2;
    s.growPower = 0.15;
    s.bend = 0.55;
    s.bendVariation = 0.25;
    s.curling = 0.65;
    s.curlingVariation = 0.35;
    s.polygonAngleLimit = 3.1415926535;
    s.distributionPower = 1.3;
    s.iterations = 44;
    s.randomSeed = -12;
    s.shapeType = 4;
    s.dependencePower = 0.9;
    return s;
  }

  // The settings come in by value, so the save works on a copy and cannot alter the caller's.
  FakeStateStore saved(GrassSettings settings) {
    FakeStateStore store;
    const LWSaveState writer = store.writer();
    savePreset(&settings, &writer, "p", nullptr);
    return store;
  }

  void load(FakeStateStore &store) {
    const LWLoadState reader = store.reader();
    loadPreset(&record(), &reader, "p", nullptr);
  }
};

// Field values as a load gives them back: doubles through float.
struct StoredValues {
  // Index i is item i of the preset data, which starts at byte 4 * i, so this order must match the
  // order of saving. The values are held unrounded, and tests apply float() where a save lies in
  // between.
  std::vector<double> values;
  explicit StoredValues(const GrassSettings &s)
      : values{double(s.grassCount),
               double(s.segmentCount),
               s.bladeLength,
               s.bladeWidth,
               s.sizeVariation,
               double(s.sizeByArea),
               double(s.closed),
               s.bladeShape,
               s.crook,
               s.growPower,
               s.bend,
               s.bendVariation,
               s.curling,
               s.curlingVariation,
               s.polygonAngleLimit,
               s.distributionPower,
               double(s.iterations),
               double(s.randomSeed),
               double(s.shapeType),
               s.dependencePower} {}
};


// ---------------------------------------------------------------- subscription

TEST_F(PresetShelfTest, LooksUpTheFourServicesInOrderWithTransientUse) {
  // The lookup must be a plain function pointer, so the lambda can capture nothing and reaches the
  // local list through this static pointer.
  static std::vector<std::string> *seen;
  std::vector<std::string> names;
  seen = &names;
  GlobalFunc *lookup = [](const char *name, int mode) -> void * {
    seen->push_back(std::string(name) + " " + std::to_string(mode));
    return RecordingHost::globalFunc()(name, mode);
  };
  EXPECT_EQ(subscribePresetShelf(lookup), 1);
  EXPECT_EQ(names, (std::vector<std::string>{"LWXPanel 0", "Info Messages 2 0", "LWShelfFuncs 0",
                                             "Image Utility 0"}));
  const HostGlobals &g = moduleState().hostGlobals;
  EXPECT_EQ(g.panelFuncs, &fakes.panelFuncs);
  EXPECT_EQ(g.shelfFuncs, &fakes.shelfFuncs);
  EXPECT_EQ(g.imageUtil, &fakes.imageUtil);
  EXPECT_NE(g.messageFuncs, nullptr);
}

TEST_F(PresetShelfTest, SubscribesAsMasterHandlerWithTheToolRecord) {
  ASSERT_EQ(fakes.subscriptions.size(), 1u);
  const RecordedSubscription &s = fakes.subscriptions[0];
  EXPECT_EQ(s.title, "MasterHandler");
  EXPECT_EQ(s.subtitle, "Swardsmith");
  // The shelf gets the record itself and not a copy, so an applied preset changes the settings the
  // tool works with.
  EXPECT_EQ(s.userData, &record());
  EXPECT_EQ(s.flags, 4);
  EXPECT_EQ(s.loadOk, &presetLoadAllowed);
  EXPECT_EQ(s.load, &loadPreset);
  EXPECT_EQ(s.save, &savePreset);
  EXPECT_NE(moduleState().shelfClient, nullptr);
}

TEST_F(PresetShelfTest, PanelAndMessageServicesAreRequiredShelfAndImageAreNot) {
  struct Case {
    const char *missing;
    int result;
  };
  for (const Case c : {Case{LWXPANEL_SERVICE, 0}, Case{LWMESSAGEFUNCS_SERVICE, 0},
                       Case{LWSHELFFUNCS_SERVICE, 1}, Case{LWIMAGEUTIL_SERVICE, 1}}) {
    SCOPED_TRACE(c.missing);
    // The table is fetched before its service is removed, so that it can be offered again below.
    // Without that the shelf and image cases would still lack the panel service and return 0
    // instead of 1.
    void *table = RecordingHost::globalFunc()(c.missing, 0);
    host.removeService(c.missing);
    EXPECT_EQ(subscribePresetShelf(RecordingHost::globalFunc()), c.result);
    host.offerService(c.missing, table);
  }
}

TEST_F(PresetShelfTest, WithoutAShelfThereIsNoClientAndTheButtonsDoNothing) {
  host.removeService(LWSHELFFUNCS_SERVICE);
  ASSERT_EQ(subscribePresetShelf(RecordingHost::globalFunc()), 1);
  EXPECT_EQ(moduleState().shelfClient, nullptr);
  // Subscribing again ended the fixture's client, so the trace is cleared to leave only what the
  // buttons do.
  fakes.trace.clear();
  onPresets(nullptr, 0x8019);
  onAddPreset(nullptr, 0x801a);
  EXPECT_TRUE(fakes.trace.empty());
}

// Each start subscribes anew; a client an earlier start left open is ended
// first, so the host never keeps one the tool can no longer end.
TEST_F(PresetShelfTest, ANewStartEndsTheSubscriptionLeftOpen) {
  // Kept before the new start, which replaces shelfClient with another client.
  const LWShelfCltID first = moduleState().shelfClient;
  ASSERT_EQ(subscribePresetShelf(RecordingHost::globalFunc()), 1);
  EXPECT_EQ(fakes.unsubscribed, std::vector<LWShelfCltID>{first});
  EXPECT_EQ(fakes.subscriptions.size(), 2u);
  EXPECT_NE(moduleState().shelfClient, first);
}

TEST_F(PresetShelfTest, PanelDestructionEndsTheSubscriptionAndForgetsThePanel) {
  const LWShelfCltID client = moduleState().shelfClient;
  createToolPanel(nullptr);
  onPanelDestroyed(nullptr);
  EXPECT_EQ(fakes.unsubscribed, std::vector<LWShelfCltID>{client});
  EXPECT_EQ(moduleState().shelfClient, nullptr);
  EXPECT_EQ(moduleState().toolPanel, nullptr);
  // The client is already forgotten, so a second destruction must not end it again.
  onPanelDestroyed(nullptr);
  EXPECT_EQ(fakes.unsubscribed.size(), 1u);
}

// ---------------------------------------------------------------- buttons

TEST_F(PresetShelfTest, PresetsOpensThenCloses) {
  // This button toggles the window, while adding a preset only ever opens it.
  const LWShelfCltID client = moduleState().shelfClient;
  onPresets(nullptr, 0x8019);
  EXPECT_TRUE(fakes.windowOpen[client]);
  onPresets(nullptr, 0x8019);
  EXPECT_FALSE(fakes.windowOpen[client]);
}

TEST_F(PresetShelfTest, AddPresetOpensTheWindowAndStoresPictureAndData) {
  const LWShelfCltID client = moduleState().shelfClient;
  record() = distinctSettings();
  // An inactive tool gives no picture, and without a picture no preset is added.
  record().active = 1;
  onAddPreset(nullptr, 0x801a);
  EXPECT_TRUE(fakes.windowOpen[client]);
  ASSERT_EQ(fakes.presets.size(), 1u);
  const StoredPreset &preset = fakes.presets[0];
  EXPECT_FALSE(preset.hadParameters);
  EXPECT_EQ(preset.picture.width, 128);
  EXPECT_EQ(preset.picture.height, 128);
  EXPECT_EQ(preset.picture.pixelType, LWPT_RGBFP);
  // Twenty items of four bytes each, integers and floats alike.
  EXPECT_EQ(preset.data.size(), 80u);
  EXPECT_TRUE(fakes.images.empty()) << "the module released its picture";
  onAddPreset(nullptr, 0x801a);
  EXPECT_TRUE(fakes.windowOpen[client]) << "an open window stays open";
  EXPECT_EQ(fakes.presets.size(), 2u);
}

// The window opens whether or not a picture can be made, but a preset without a picture is not
// stored. The image begun for it must be released.
TEST_F(PresetShelfTest, AddPresetWithoutAPictureAddsNothingButOpensTheWindow) {
  const LWShelfCltID client = moduleState().shelfClient;
  record().active = 0;
  onAddPreset(nullptr, 0x801a);
  EXPECT_TRUE(fakes.windowOpen[client]);
  EXPECT_TRUE(fakes.presets.empty());
  EXPECT_TRUE(fakes.images.empty());
}

// ---------------------------------------------------------------- preset data

TEST_F(PresetShelfTest, SavesTwentyItemsOfOneValueEachInOrder) {
  const GrassSettings s = distinctSettings();
  FakeStateStore store = saved(s);
  ASSERT_EQ(store.writes.size(), 20u);
  ASSERT_EQ(store.size(), 80u);
  const StoredValues expected(s);
  for (size_t i = 0; i < 20; ++i) {
    SCOPED_TRACE(i + 1);
    const bool isInt = preset::isIntItem(static_cast<int>(i));
    // Each write is recorded as its type and its count, so a save that grouped several values into
    // one write would fail here.
    EXPECT_EQ(store.writes[i], isInt ? "I4 1" : "FP 1");
    if (isInt) {
      EXPECT_EQ(store.intAt(i), int32_t(expected.values[i]));
    } else {
      EXPECT_EQ(store.floatAt(i), float(expected.values[i]));
    }
  }
}

// The presets that tests write themselves start from these defaults.
TEST_F(PresetShelfTest, TheDefaultsSaveAsTheTestsPresetDefaults) {
  // Ties the preset items written by hand for other tests to what savePreset really stores: a
  // default changed in only one of the two places fails here.
  const FakeStateStore store = saved(makeDefaultSettings());
  const std::vector<preset::ItemValue> defaults = preset::defaultItems();
  ASSERT_EQ(defaults.size(), size_t{preset::itemCount});
  for (size_t i = 0; i < defaults.size(); ++i) {
    SCOPED_TRACE(i + 1);
    if (const int32_t *value = std::get_if<int32_t>(&defaults[i])) {
      EXPECT_EQ(store.intAt(i), *value);
    } else {
      EXPECT_EQ(store.floatAt(i), std::get<float>(defaults[i]));
    }
  }
}

TEST_F(PresetShelfTest, RoundTripGivesEverySettingBackAtFloatPrecision) {
  const GrassSettings s = distinctSettings();
  FakeStateStore store = saved(s);
  // These fields are not among the twenty items, so they get unusual values to show that a load
  // leaves them alone. The exceptions are testCode and active, which the load sets to 0 and 1.
  record().previewGrassCount = 33;
  record().densityMapIndex = 2;
  record().redrawNeeded = 1;
  record().makeRequested = 1;
  record().testCode = 3;
  record().active = 0;
  const GrassSettings before = record();
  load(store);
  const StoredValues got(record());
  const StoredValues want(s);
  for (size_t i = 0; i < 20; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(got.values[i], double(float(want.values[i])));
  }
  // The float nearest to 0.1, widened back to double, which shows that the value went through four
  // bytes.
  EXPECT_EQ(record().bladeLength, 0.10000000149011612);
  EXPECT_EQ(record().polygonAngleLimit, 3.1415927410125732);
  EXPECT_EQ(record().previewGrassCount, 33);
  EXPECT_EQ(record().densityMapIndex, 2);
  EXPECT_EQ(record().redrawNeeded, 1);
  EXPECT_EQ(record().makeRequested, 1);
  EXPECT_EQ(record().bgPolyCount, before.bgPolyCount);
  EXPECT_STREQ(record().surfaceName, "grass");
  EXPECT_STREQ(record().uvMapName, "grass");
  EXPECT_EQ(record().testCode, 0);
  EXPECT_EQ(record().active, 1);
}

// The panel would refuse such values, but a load takes them as they are, so code that uses the
// record must cope with them. Both -0.5 and 1.5 are exact in float and can be compared directly.
TEST_F(PresetShelfTest, LoadsStoreValuesAsReadWithoutEntryRules) {
  GrassSettings s = distinctSettings();
  s.grassCount = 0;
  s.segmentCount = 1;
  s.bladeLength = -0.5;
  s.bladeShape = 1.5;
  FakeStateStore store = saved(s);
  load(store);
  EXPECT_EQ(record().grassCount, 0);
  EXPECT_EQ(record().segmentCount, 1);
  EXPECT_EQ(record().bladeLength, -0.5);
  EXPECT_EQ(record().bladeShape, 1.5);
}

TEST_F(PresetShelfTest, ALoadRefreshesThePanelButAsksForNoBuild) {
  const LWXPanelID panel = createToolPanel(nullptr);
  FakeStateStore store = saved(distinctSettings());
  fakes.trace.clear();
  load(store);
  // The controls must show the new values, so the open panel is refreshed once, while testCode
  // stays 0 and no build starts.
  EXPECT_EQ(fakes.viewRefreshes, 1);
  EXPECT_EQ(fakes.lastRefreshed, panel);
  EXPECT_EQ(record().testCode, 0);
}

TEST_F(PresetShelfTest, ALoadWithoutAPanelRefreshesNothing) {
  FakeStateStore store = saved(distinctSettings());
  load(store);
  EXPECT_EQ(fakes.viewRefreshes, 0);
}

// Data that end early: every item read takes the preset's value, every
// item after the end keeps the record's.
TEST_F(PresetShelfTest, ShortDataKeepTheValuesTheyCannotGive) {
  const GrassSettings s = distinctSettings();
  const FakeStateStore full = saved(s);
  const StoredValues fromPreset(s);
  // Every length is tried, including cuts inside an item. With 6 bytes, 6 / 4 = 1, so only the
  // first item comes from the preset, and the half-read second one keeps the record's value.
  for (size_t bytes = 0; bytes <= 80; ++bytes) {
    SCOPED_TRACE(bytes);
    record() = moduleState().defaultSettings;
    const StoredValues old(record());
    FakeStateStore store = full;
    store.truncateTo(bytes);
    load(store);
    const StoredValues got(record());
    for (size_t i = 0; i < 20; ++i) {
      const double want = i < bytes / 4 ? double(float(fromPreset.values[i])) : old.values[i];
      EXPECT_EQ(got.values[i], want) << "item " << i + 1;
    }
    // The tool becomes active even when there are no data at all.
    EXPECT_EQ(record().active, 1);
  }
}

// A refused float is still consumed, so the items after it stay in step: sizeByArea reads its own
// 1 after three bad values. The data end after bladeShape, so crook keeps its default.
TEST_F(PresetShelfTest, NonFiniteFloatsKeepTheRecordsValue) {
  FakeStateStore store;
  store.appendInt(50);
  store.appendInt(6);
  store.appendFloat(std::numeric_limits<float>::quiet_NaN());  // bladeLength
  store.appendFloat(std::numeric_limits<float>::infinity());   // bladeWidth
  store.appendFloat(-std::numeric_limits<float>::infinity());  // sizeVariation
  store.appendInt(1);
  store.appendInt(0);
  store.appendFloat(0.25f);  // bladeShape
  load(store);
  EXPECT_EQ(record().grassCount, 50);
  EXPECT_EQ(record().segmentCount, 6);
  EXPECT_EQ(record().bladeLength, 0.2);
  EXPECT_EQ(record().bladeWidth, 0.01);
  EXPECT_EQ(record().sizeVariation, 0.25);
  EXPECT_EQ(record().sizeByArea, 1);
  EXPECT_EQ(record().bladeShape, 0.25);
  EXPECT_EQ(record().crook, 0.1);
}

// Converting a double beyond the float range is undefined in C++, so such values have to be
// limited before the conversion. Items 2 and 8, counted from 0, are bladeLength and crook.
TEST_F(PresetShelfTest, ValuesBeyondTheFloatRangeAreSavedAsTheNearestFloat) {
  GrassSettings s = distinctSettings();
  s.bladeLength = 1e300;
  s.crook = -1e300;
  FakeStateStore store = saved(s);
  EXPECT_EQ(store.floatAt(2), FLT_MAX);
  EXPECT_EQ(store.floatAt(8), -FLT_MAX);
}

// A null load state leaves the settings as they were, and only active changes.
TEST_F(PresetShelfTest, ALoadWithoutAReaderOnlyActivatesTheTool) {
  const GrassSettings before = record();
  record().active = 0;
  loadPreset(&record(), nullptr, "p", nullptr);
  EXPECT_EQ(record().active, 1);
  EXPECT_EQ(record().grassCount, before.grassCount);
  EXPECT_EQ(presetLoadAllowed(&record()), 1);
}

TEST_F(PresetShelfTest, PresetAddedToTheShelfAppliesBack) {
  record() = distinctSettings();
  record().active = 1;
  onAddPreset(nullptr, 0x801a);
  const StoredValues want(record());
  // With the record back at its defaults, the values compared below can only come from the stored
  // preset.
  record() = moduleState().defaultSettings;
  fakes.applyPreset(0);
  const StoredValues got(record());
  for (size_t i = 0; i < 20; ++i) EXPECT_EQ(got.values[i], double(float(want.values[i]))) << i;
}

}  // namespace
