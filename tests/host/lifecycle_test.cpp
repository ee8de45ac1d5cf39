// One use of the tool from start to stop, call by call, as the host makes the
// calls: each step checks what test and dirty answer and what reached the mesh.
#include <vector>

#include "grass_tool_fixture.h"

using LifecycleTest = GrassToolTest;

TEST_F(LifecycleTest, AUseOfTheToolFromActivationToASecondActivation) {
  addThreeQuads();

  // Activation asks for a build call, which is the capture pass.
  ASSERT_EQ(activate(), AFUNC_OK);
  EXPECT_EQ(test(), LWT_TEST_UPDATE);
  EXPECT_EQ(build(), nullptr);
  EXPECT_TRUE(host.addedPoints.empty());
  EXPECT_EQ(test(), LWT_TEST_NOTHING);
  EXPECT_EQ(dirty(), 0);

  // A panel edit: a build call that adds nothing, then a redraw.
  EXPECT_EQ(editGrassCount(12), LWXPRC_DRAW);
  EXPECT_EQ(test(), LWT_TEST_UPDATE);
  EXPECT_EQ(dirty(), LWT_DIRTY_WIREFRAME | LWT_DIRTY_HELPTEXT);
  EXPECT_EQ(build(), nullptr);
  EXPECT_TRUE(host.addedPoints.empty());
  EXPECT_EQ(test(), LWT_TEST_NOTHING);
  draw();
  EXPECT_FALSE(host.lines.empty());
  EXPECT_EQ(dirty(), 0);

  // "Make grass": one build call adds the blades.
  pressMakeGrass();
  EXPECT_EQ(test(), LWT_TEST_UPDATE);
  EXPECT_EQ(build(), nullptr);
  EXPECT_FALSE(host.addedPolygons.empty());
  EXPECT_EQ(record().makeRequested, 0);
  EXPECT_EQ(test(), LWT_TEST_NOTHING);
  const size_t grassFaces = host.addedPolygons.size();

  // The user drops the tool: test rejects, the preview stops.
  event(LWT_EVENT_DROP);
  EXPECT_EQ(test(), LWT_TEST_REJECT);
  host.lines.clear();
  record().redrawNeeded = 1;
  draw();
  EXPECT_TRUE(host.lines.empty());

  // The host ends and releases the tool.
  end();
  EXPECT_EQ(test(), LWT_TEST_NOTHING);
  done();
  EXPECT_EQ(state().capture.count, 0);

  // The next use starts from the settings the user left and captures anew.
  ASSERT_EQ(activate(), AFUNC_OK);
  EXPECT_EQ(record().grassCount, 12);
  EXPECT_EQ(test(), LWT_TEST_UPDATE);
  EXPECT_EQ(build(), nullptr);
  EXPECT_EQ(state().capture.count, 3);
  EXPECT_EQ(host.addedPolygons.size(), grassFaces);
  EXPECT_EQ(test(), LWT_TEST_NOTHING);
}

TEST_F(LifecycleTest, AResetBringsTheDefaultsBackAndCapturesAgain) {
  addThreeQuads();
  ASSERT_EQ(activate(), AFUNC_OK);
  ASSERT_EQ(build(), nullptr);
  EXPECT_EQ(editGrassCount(7), LWXPRC_DRAW);
  ASSERT_EQ(build(), nullptr);
  addQuad(4, 4);

  event(LWT_EVENT_RESET);

  EXPECT_EQ(record().grassCount, state().defaultSettings.grassCount);
  EXPECT_EQ(test(), LWT_TEST_UPDATE);
  EXPECT_EQ(dirty(), LWT_DIRTY_WIREFRAME | LWT_DIRTY_HELPTEXT);
  EXPECT_EQ(build(), nullptr);
  EXPECT_EQ(state().capture.count, 4);
  EXPECT_TRUE(host.addedPoints.empty());
}
