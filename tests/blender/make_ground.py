# Run by Blender: replaces the start-up scene with a 4 m x 4 m ground plane
# of the material "Soil" and exports it as FBX, as an artist would hand a
# ground over.
#   blender -b --factory-startup --python make_ground.py -- OUT.fbx
import sys

import bpy

SOIL = (0.35, 0.25, 0.15, 1.0)
# The exporter's defaults, as an artist leaves them: centimetres with a unit
# scale of 100, which the ground reader must turn back into metres.
EXPORT_OPTIONS = {}

output = sys.argv[sys.argv.index("--") + 1]
bpy.ops.object.select_all(action="SELECT")
bpy.ops.object.delete()
bpy.ops.mesh.primitive_plane_add(size=4.0)
ground = bpy.context.active_object
ground.name = "Ground"
soil = bpy.data.materials.new("Soil")
soil.use_nodes = True
soil.node_tree.nodes["Principled BSDF"].inputs["Base Color"].default_value = SOIL
soil.diffuse_color = SOIL
ground.data.materials.append(soil)
bpy.ops.export_scene.fbx(filepath=output, **EXPORT_OPTIONS)
