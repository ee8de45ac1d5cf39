/*
 * Checks the default settings record and the mapping from control ids to its fields. The mapping
 * is tested by address: fieldForControl must point into the very record it was given, through
 * either its int or its double pointer.
 */
#include "settings/grass_settings.h"

#include <gtest/gtest.h>


// The twenty preset items of the defaults are checked against the presets
// the tests write (preset_shelf_test); these are the rest of the record. The
// angle limit is the system's pi, which a preset's float cannot tell apart.
TEST(GrassSettings, DefaultsBeyondThePresetItems) {
  const GrassSettings s = makeDefaultSettings();
  EXPECT_EQ(s.polygonAngleLimit, kSystemPi);
  // The exact comparison shows that kSystemPi is a different double from the closest one to pi, so
  // the two must not be swapped.
  EXPECT_NE(s.polygonAngleLimit, 3.14159265358979323846);
  EXPECT_EQ(s.previewGrassCount, 10);
  EXPECT_EQ(s.densityMapIndex, 0);
  EXPECT_STREQ(s.surfaceName, "grass");
  EXPECT_STREQ(s.uvMapName, "grass");
  // The OR is zero only when each of these ints is zero.
  EXPECT_EQ(s.testCode | s.active | s.redrawNeeded | s.makeRequested | s.bgPolyCount | s.noBgPolys, 0);
}

TEST(GrassSettings, FieldForControl) {
  GrassSettings s = makeDefaultSettings();
  // A void pointer lets int and double fields share one table.
  struct Case { uint32_t id; void *field; };
  const Case cases[] = {
      {0x8002, &s.grassCount}, {0x8003, &s.segmentCount}, {0x8004, &s.bladeLength},
      {0x8005, &s.bladeWidth}, {0x8006, &s.sizeVariation}, {0x8007, &s.sizeByArea},
      {0x8008, &s.closed}, {0x8009, &s.bladeShape}, {0x800a, &s.crook},
      {0x800b, &s.growPower}, {0x800c, &s.bend}, {0x800d, &s.bendVariation},
      {0x800e, &s.curling}, {0x800f, &s.curlingVariation}, {0x8010, &s.polygonAngleLimit},
      {0x8011, &s.distributionPower}, {0x8012, &s.iterations}, {0x8013, &s.randomSeed},
      {0x8024, &s.shapeType}, {0x8023, &s.previewGrassCount}, {0x8027, &s.dependencePower},
      {0x8014, &s.densityMapIndex}, {0x8018, &s.active}, {0x8025, &s.bgPolyCount},
      {0x8026, &s.noBgPolys}};
  for (const Case &c : cases) {
    const SettingField f = fieldForControl(s, c.id);
    ASSERT_TRUE(f.exists()) << std::hex << c.id;
    // The int pointer is taken when set, otherwise the double one, and only the address is
    // compared.
    EXPECT_EQ(f.intField ? static_cast<void *>(f.intField) : static_cast<void *>(f.doubleField),
              c.field) << std::hex << c.id;
  }
  // Ids without a field: 0x8001 and 0x8028 lie just outside the mapped range, 0x8015 falls in a
  // gap within it.
  for (uint32_t id : {0x8001u, 0x8019u, 0x801au, 0x801bu, 0x801cu, 0x801fu, 0x8020u, 0x8022u,
                      0x8000u, 0x8015u, 0x8028u, 0u}) {
    EXPECT_FALSE(fieldForControl(s, id).exists()) << std::hex << id;
  }
}
