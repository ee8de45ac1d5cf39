// The importer's formats as the table offers them: those that can hold a
// ground read one from a tiny file of each, and animation and camera files,
// which hold none, are not offered and say why.
#include "formats/supported_formats.h"

#include <gtest/gtest.h>

#include "formats/scene_io.h"
#include "modeler/formats/format_test_support.h"

namespace {

// Both tables in the file are lists of these pairs. Each test writes the text under the name into
// its own scratch directory and then works from the path alone, so the ending of the name decides
// which format is looked up.
struct TinyFile {
  // The name also labels failures through SCOPED_TRACE. In kMeshless the extension is cut at the
  // first dot, so a name there may not hold a dot before its extension.
  const char *name;
  const char *text;
};

// A square ground from x, z = -1 to 1 (AMF's and MD5's lie in x, y), in each
// text format the importer reads. MD5 needs its blank lines between sections.
const TinyFile kGrounds[] = {
    {"ground.off", "OFF\n4 1 0\n-1 0 -1\n1 0 -1\n1 0 1\n-1 0 1\n4 0 3 2 1\n"},
    {"ground.raw", "-1 0 -1 -1 0 1 1 0 1\n-1 0 -1 1 0 1 1 0 -1\n"},
    {"ground.nff", "f 0.2 0.6 0.1 1 0 0 0\np 4\n-1 0 -1\n-1 0 1\n1 0 1\n1 0 -1\n"},
    {"ground.enff", "nff\nversion 2.0\nground\n4\n-1 0 -1\n-1 0 1\n1 0 1\n1 0 -1\n1\n"
                    "4 0 1 2 3 0xff0000\n"},
    {"ground.ac", "AC3Db\nMATERIAL \"soil\" rgb 0.35 0.25 0.15  amb 0.2 0.2 0.2  emis 0 0 0  "
                  "spec 0 0 0  shi 0  trans 0\nOBJECT world\nkids 1\nOBJECT poly\nnumvert 4\n"
                  "-1 0 -1\n1 0 -1\n1 0 1\n-1 0 1\nnumsurf 1\nSURF 0x10\nmat 0\nrefs 4\n"
                  "0 0 0\n3 0 0\n2 0 0\n1 0 0\nkids 0\n"},
    {"ground.smd", "version 1\nnodes\n0 \"root\" -1\nend\nskeleton\ntime 0\n0 0 0 0 0 0 0\nend\n"
                   "triangles\nsoil.bmp\n0 -1 0 -1 0 1 0 0 0\n0 -1 0 1 0 1 0 0 1\n"
                   "0 1 0 1 0 1 0 1 1\nsoil.bmp\n0 -1 0 -1 0 1 0 0 0\n0 1 0 1 0 1 0 1 1\n"
                   "0 1 0 -1 0 1 0 1 0\nend\n"},
    {"ground.dxf", "0\nSECTION\n2\nENTITIES\n0\n3DFACE\n8\n0\n10\n-1\n20\n0\n30\n-1\n11\n1\n21\n"
                   "0\n31\n-1\n12\n1\n22\n0\n32\n1\n13\n-1\n23\n0\n33\n1\n0\nENDSEC\n0\nEOF\n"},
    {"ground.amf", "<?xml version=\"1.0\"?>\n<amf><object id=\"0\"><mesh><vertices>"
                   "<vertex><coordinates><x>-1</x><y>-1</y><z>0</z></coordinates></vertex>"
                   "<vertex><coordinates><x>1</x><y>-1</y><z>0</z></coordinates></vertex>"
                   "<vertex><coordinates><x>1</x><y>1</y><z>0</z></coordinates></vertex>"
                   "<vertex><coordinates><x>-1</x><y>1</y><z>0</z></coordinates></vertex>"
                   "</vertices><volume><triangle><v1>0</v1><v2>1</v2><v3>2</v3></triangle>"
                   "<triangle><v1>0</v1><v2>2</v2><v3>3</v3></triangle></volume></mesh>"
                   "</object></amf>\n"},
    {"ground.mesh.xml",
     "<mesh><sharedgeometry vertexcount=\"4\"><vertexbuffer positions=\"true\">"
     "<vertex><position x=\"-1\" y=\"0\" z=\"-1\" /></vertex>"
     "<vertex><position x=\"-1\" y=\"0\" z=\"1\" /></vertex>"
     "<vertex><position x=\"1\" y=\"0\" z=\"1\" /></vertex>"
     "<vertex><position x=\"1\" y=\"0\" z=\"-1\" /></vertex></vertexbuffer></sharedgeometry>"
     "<submeshes><submesh material=\"soil\" usesharedvertices=\"true\" "
     "operationtype=\"triangle_list\"><faces count=\"2\"><face v1=\"0\" v2=\"1\" v3=\"2\" />"
     "<face v1=\"0\" v2=\"2\" v3=\"3\" /></faces></submesh></submeshes></mesh>\n"},
    {"ground.md5mesh",
     "MD5Version 10\ncommandline \"\"\n\nnumJoints 1\nnumMeshes 1\n\n"
     "joints {\n\"origin\" -1 ( 0 0 0 ) ( 0 0 0 )\n}\n\n"
     "mesh {\nshader \"soil\"\nnumverts 4\nvert 0 ( 0 0 ) 0 1\nvert 1 ( 1 0 ) 1 1\n"
     "vert 2 ( 1 1 ) 2 1\nvert 3 ( 0 1 ) 3 1\nnumtris 2\ntri 0 0 2 1\ntri 1 0 3 2\n"
     "numweights 4\nweight 0 0 1.0 ( -1 -1 0 )\nweight 1 0 1.0 ( 1 -1 0 )\n"
     "weight 2 0 1.0 ( 1 1 0 )\nweight 3 0 1.0 ( -1 1 0 )\n}\n"},
};

// Each file takes the same two steps: its format is looked up by path, then the file is read into
// a fresh Scene, so nothing carries over from the format before.
TEST(ImporterFormats, EachOfferedTextFormatReadsATinyGround) {
  ScratchDirectory directory;
  for (const TinyFile &ground : kGrounds) {
    SCOPED_TRACE(ground.name);
    const std::string path = directory.file(ground.name);
    writeText(path, ground.text);
    // An ASSERT ends the whole test, so the formats after a failing one are not tried; the trace
    // names the one that stopped it.
    ASSERT_NE(readFormatOf(path), nullptr);
    Scene scene;
    std::string error;
    ASSERT_TRUE(readSceneFile(path, scene, error)) << error;
    // Fatal because layers[0] is read next.
    ASSERT_EQ(scene.layers.size(), 1u);
    const Layer &layer = scene.layers[0];
    // The raw and smd files spell out six corners for their two triangles, two of them repeats, so
    // a count of four also shows that equal points were joined.
    EXPECT_EQ(layer.points.size(), 4u);
    // The number of polygons is left open: ground.off has one quadrilateral where ground.raw has
    // two triangles.
    EXPECT_FALSE(layer.polygons.empty());
    const Bounds bounds = layerBounds(layer);
    // Only x is compared, since it runs from -1 to 1 in every file whichever plane the ground lies
    // in. Both values are exact in floating point, so plain equality will do.
    EXPECT_EQ(bounds.min[0], -1);
    EXPECT_EQ(bounds.max[0], 1);
  }
}

// Files of motion or a camera path, as small as their formats allow. The
// importer would make a mesh of bones from the skeleton of some of them.
const TinyFile kMeshless[] = {
    {"walk.bvh", "HIERARCHY\nROOT Hips\n{\n  OFFSET 0 0 0\n  CHANNELS 6 Xposition Yposition "
                 "Zposition Zrotation Xrotation Yrotation\n  End Site\n  {\n    OFFSET 0 1 0\n"
                 "  }\n}\nMOTION\nFrames: 2\nFrame Time: 0.033333\n0 0 0 0 0 0\n0 1 0 0 0 0\n"},
    {"walk.md5anim", "MD5Version 10\ncommandline \"\"\nnumFrames 1\nnumJoints 1\nframeRate 24\n"
                     "numAnimatedComponents 0\nhierarchy {\n\"origin\" -1 0 0\n}\n"
                     "bounds {\n( -1 -1 -1 ) ( 1 1 1 )\n}\nbaseframe {\n( 0 0 0 ) ( 0 0 0 )\n}\n"
                     "frame 0 {\n}\n"},
    {"shot.md5camera", "MD5Version 10\ncommandline \"\"\nnumFrames 1\nframeRate 24\nnumCuts 0\n"
                       "cuts {\n}\ncamera {\n( 0 0 0 ) ( 0 0 0 ) 90\n}\n"},
    {"flex.vta", "version 1\nnodes\n0 \"root\" -1\nend\nskeleton\ntime 0\n0 0 0 0 0 0 0\n"
                 "end\nvertexanimation\ntime 0\n0 -1 0 -1 0 1 0\n1 1 0 -1 0 1 0\nend\n"},
    {"walk.csm", "$Firstframe 1\n$Lastframe 1\n$Order\nC7\n$Points\n1 0 0 0\n"},
    {"walk.mot", "LWMO\n3\nNumChannels 1\nChannel 0\n{ Envelope\n  1\n  0 0 0 0 0 0 0 0 0\n"
                 "  Behaviors 1 1\n}\n"},
};

// The counterpart of the test above. A format without a mesh has to be missing from the lookup,
// missing from the help text, and refused by the reader with a reason.
TEST(ImporterFormats, AnimationAndCameraFilesAreNotOfferedAndSayTheyHoldNoMesh) {
  ScratchDirectory directory;
  const std::string help = describeSupportedFormats();
  for (const TinyFile &file : kMeshless) {
    SCOPED_TRACE(file.name);
    const std::string path = directory.file(file.name);
    writeText(path, file.text);
    // For "walk.bvh" the first dot is at index 4, which gives ".bvh". A name without a dot would
    // make substr throw.
    const std::string extension = std::string(file.name).substr(std::string(file.name).find('.'));
    // The checks in this loop are EXPECTs, so one wrong format does not hide the results of the
    // others.
    EXPECT_EQ(readFormatOf(path), nullptr);
    // The space in front and the space or line break behind keep a longer extension with the same
    // start from matching. The two searches rely on the help text setting its extensions apart in
    // this way.
    EXPECT_EQ(help.find(" " + extension + " "), std::string::npos);
    EXPECT_EQ(help.find(" " + extension + "\n"), std::string::npos);
    Scene scene;
    std::string error;
    EXPECT_FALSE(readSceneFile(path, scene, error));
    // rfind with position 0 can match only at the very start, so this is a test for a prefix: the
    // path, then for walk.bvh ": .bvh files hold ".
    EXPECT_EQ(error.rfind(path + ": " + extension + " files hold ", 0), 0u) << error;
    // What the file holds and what it lacks may be worded freely around these joining words.
    EXPECT_NE(error.find(" and no "), std::string::npos) << error;
  }
}

}  // namespace
