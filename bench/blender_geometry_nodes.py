# Grows grass the way an artist would in Blender with Geometry Nodes and
# exports it as OBJ with UVs: Poisson-distributed points on the ground, one
# blade instanced on each point, the instances realised, the result written.
# Run as: blender -b --factory-startup --python blender_geometry_nodes.py --
#         GROUND.obj BLADE.obj COUNT OUT.obj
# Prints "blender_seconds S points P" where S covers evaluation and export.
import sys
import time

import bpy

ground_path, blade_path, count, out_path = sys.argv[sys.argv.index("--") + 1:]
count = int(count)

bpy.ops.wm.read_factory_settings(use_empty=True)


def import_obj(path):
    bpy.ops.wm.obj_import(filepath=path, forward_axis="NEGATIVE_Z", up_axis="Y")
    return bpy.context.selected_objects[0]


ground = import_obj(ground_path)
blade = import_obj(blade_path)
blade.hide_set(True)

tree = bpy.data.node_groups.new("grass", "GeometryNodeTree")
tree.inputs.new("NodeSocketGeometry", "Geometry")
tree.outputs.new("NodeSocketGeometry", "Geometry")
nodes, links = tree.nodes, tree.links
group_in = nodes.new("NodeGroupInput")
group_out = nodes.new("NodeGroupOutput")
distribute = nodes.new("GeometryNodeDistributePointsOnFaces")
distribute.distribute_method = "POISSON"
blade_info = nodes.new("GeometryNodeObjectInfo")
blade_info.inputs["Object"].default_value = blade
instance = nodes.new("GeometryNodeInstanceOnPoints")
realize = nodes.new("GeometryNodeRealizeInstances")

area = sum(polygon.area for polygon in ground.data.polygons)
# Candidates at four times the wanted density, thinned to a spacing that leaves
# about the wanted count: the usual Poisson set-up for even grass.
distribute.inputs["Density Max"].default_value = 6.0 * count / area
distribute.inputs["Distance Min"].default_value = 0.72 * (area / count) ** 0.5

links.new(group_in.outputs["Geometry"], distribute.inputs["Mesh"])
links.new(distribute.outputs["Points"], instance.inputs["Points"])
links.new(distribute.outputs["Rotation"], instance.inputs["Rotation"])
links.new(blade_info.outputs["Geometry"], instance.inputs["Instance"])
links.new(instance.outputs["Instances"], realize.inputs["Geometry"])
links.new(realize.outputs["Geometry"], group_out.inputs["Geometry"])
ground.modifiers.new("grass", "NODES").node_group = tree

bpy.ops.object.select_all(action="DESELECT")
ground.select_set(True)
bpy.context.view_layer.objects.active = ground

start = time.perf_counter()
evaluated = ground.evaluated_get(bpy.context.evaluated_depsgraph_get())
points = len(evaluated.data.vertices)
bpy.ops.wm.obj_export(filepath=out_path, export_selected_objects=True, export_uv=True,
                      export_normals=False, export_materials=False, apply_modifiers=True)
seconds = time.perf_counter() - start
print(f"blender_seconds {seconds:.3f} points {points}")
