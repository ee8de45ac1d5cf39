# Run by Blender: imports grass that the command line grew on the FBX ground
# (a .glb and an .obj of the same run) and checks what arrives.
#   blender -b --factory-startup --python-exit-code 1 --python check_import.py -- \
#       LAWN.glb LAWN.obj POINT_COUNT
# Exits 1 naming every check that failed.
import sys

import bpy
import numpy

# Debian's Blender 3.4 glTF importer still calls numpy.bool, which numpy 1.24
# removed (looked up in the module's own names: asking numpy for it warns).
if "bool" not in vars(numpy):
    numpy.bool = bool

GROUND_EXTENT = 4.0  # the plane make_ground.py exports, in metres
SOIL = (0.35, 0.25, 0.15)
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def import_file(path):
    bpy.ops.wm.read_factory_settings(use_empty=True)
    if path.endswith(".glb"):
        bpy.ops.import_scene.gltf(filepath=path)
    else:
        bpy.ops.wm.obj_import(filepath=path)
    return [ob for ob in bpy.data.objects if ob.type == "MESH"]


def colour_values(material):
    """Every colour set on the material's nodes and not fed from elsewhere."""
    values = []
    for node in material.node_tree.nodes:
        for socket in node.inputs:
            if socket.type == "RGBA" and not socket.is_linked:
                values.append(tuple(socket.default_value)[:3])
    return values


def is_green(colour):
    return colour[1] > colour[0] + 0.2 and colour[1] > colour[2] + 0.2


def near(a, b, tolerance=0.02):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def point_colours(mesh, label):
    """The grey of each vertex from the mesh's colour attribute (point or corner domain)."""
    check(len(mesh.color_attributes) > 0, f"{label}: no colour attribute")
    if not mesh.color_attributes:
        return None
    attribute = mesh.color_attributes[0]
    grey = [None] * len(mesh.vertices)
    if attribute.domain == "POINT":
        for index, value in enumerate(attribute.data):
            grey[index] = value.color[0]
    else:
        for loop in mesh.loops:
            grey[loop.vertex_index] = attribute.data[loop.index].color[0]
    return grey


def check_file(path, point_count):
    label = path.rsplit("/", 1)[-1]
    objects = import_file(path)
    check(len(objects) == 1, f"{label}: {len(objects)} mesh objects, expected 1")
    if not objects:
        return
    ob = objects[0]
    mesh = ob.data
    world = ob.matrix_world
    check(len(mesh.vertices) == point_count,
          f"{label}: {len(mesh.vertices)} vertices, the LWO2 output has {point_count} points")

    materials = {material.name: index for index, material in enumerate(mesh.materials)}
    check("grass" in materials and "Soil" in materials,
          f"{label}: materials {sorted(materials)}, expected grass and Soil")
    if "grass" not in materials or "Soil" not in materials:
        return
    grass_material = mesh.materials[materials["grass"]]
    check(any(is_green(c) for c in colour_values(grass_material)),
          f"{label}: the grass material is not green: {colour_values(grass_material)}")
    check(any(near(c, SOIL) for c in colour_values(mesh.materials[materials["Soil"]])),
          f"{label}: the ground material lost its Soil colour")
    if label.endswith(".glb"):
        check(not grass_material.use_backface_culling,
              f"{label}: the open blades' material culls its back faces")

    grass_points, ground_points = set(), set()
    for polygon in mesh.polygons:
        target = grass_points if polygon.material_index == materials["grass"] else ground_points
        target.update(polygon.vertices)
    check(grass_points and ground_points, f"{label}: grass or ground has no polygons")
    if not grass_points or not ground_points:
        return

    # Blender is Z up: the ground is flat at its height, and the blades stand on it.
    def position(index):
        return world @ mesh.vertices[index].co

    ground_xyz = [position(i) for i in ground_points]
    low = [min(p[axis] for p in ground_xyz) for axis in range(3)]
    high = [max(p[axis] for p in ground_xyz) for axis in range(3)]
    extent = max(high[0] - low[0], high[1] - low[1])
    scale = extent / GROUND_EXTENT
    if abs(scale - 1.0) > 0.01:
        print(f"note: {label}: the ground arrives {scale:g} times its size in Blender "
              "(the FBX unit scale is not applied)")
    tolerance = 1e-4 * extent
    grass_xyz = {i: position(i) for i in grass_points}
    roots = [i for i, p in grass_xyz.items() if abs(p[2] - low[2]) <= tolerance]
    check(roots, f"{label}: no blade point lies on the ground")
    # A root ring at the ground's edge may reach past it by the blade's width.
    margin = 0.01 * extent
    check(all(low[a] - margin <= grass_xyz[i][a] <= high[a] + margin
              for i in roots for a in (0, 1)),
          f"{label}: blades take root outside the ground")
    check(all(p[2] >= low[2] - tolerance for p in grass_xyz.values()),
          f"{label}: grass reaches below the ground")
    # The blades are as tall as on a ground of the ground's own size: a few
    # hundredths to a few tenths of it, not a speck and not a tower.
    height = max(p[2] for p in grass_xyz.values()) - low[2]
    check(0.002 * extent < height < 0.5 * extent,
          f"{label}: blades {height:g} tall on a ground {extent:g} wide")

    grey = point_colours(mesh, label)
    if grey is not None:
        check(all(grey[i] is not None and grey[i] <= 1e-6 for i in roots),
              f"{label}: the weight colour is not 0 at the roots")
        check(max(grey[i] or 0.0 for i in grass_points) > 0.1,
              f"{label}: the weight colour never rises along the blades")

    # The file's own normals arrive (Blender keeps them as custom normals), so
    # the blades shade smooth; on the flat ground they point up.
    check(mesh.has_custom_normals, f"{label}: the file's normals did not arrive")
    mesh.calc_normals_split()
    ground_up = [(world.to_3x3() @ loop.normal).normalized()[2] for loop in mesh.loops
                 if loop.vertex_index in ground_points]
    check(ground_up and min(ground_up) > 0.99, f"{label}: the ground's normals do not point up")

    check(len(mesh.uv_layers) >= 1, f"{label}: no UV map")
    for layer in mesh.uv_layers:
        check(all(-1e-6 <= value.uv[0] <= 1 + 1e-6 and -1e-6 <= value.uv[1] <= 1 + 1e-6
                  for value in layer.data),
              f"{label}: UV map {layer.name} leaves 0..1")


arguments = sys.argv[sys.argv.index("--") + 1:]
glb, obj, points = arguments[0], arguments[1], int(arguments[2])
for path in (glb, obj):
    check_file(path, points)
for failure in failures:
    print("FAILED:", failure)
if failures:
    sys.exit(1)
print("Blender imported both files as expected")
