"""Run inside Blender: blender -b --factory-startup --python blender_addon_test.py -- SWARDSMITH WORKDIR

Enables the installed add-on, builds a subdivided, displaced plane with two
materials and a vertex group, selects the faces of one material and runs
"Make grass" with a density map and a seed. The "Grass" object must equal,
point for point, what `swardsmith grow` grows on Blender's own OBJ export of
that plane (Y up), mapped back to Z up: the same points to 1e-6, the same
polygons, the UV map and the weights. A second run without a density map
grows on the OBJ file itself; the first adds the vertex group to it, which
OBJ cannot carry, as a weight map of an LWO file written from the OBJ."""

import math
import os
import subprocess
import sys
import traceback

import addon_utils
import bpy

SEED = 4242
BLADES = 250
TOLERANCE = 1e-6


def fail(message):
    print("FAIL: " + message)
    sys.stdout.flush()
    os._exit(1)


def check(condition, message):
    if not condition:
        fail(message)


def quantized(value, step=1.0 / 64.0):
    # Multiples of 1/64 have at most six decimals and are exact in single
    # precision, so the OBJ export (six decimals) carries them exactly.
    return round(value / step) * step


def build_plane():
    bpy.ops.mesh.primitive_plane_add(size=2.0)
    plane = bpy.context.active_object
    plane.name = "Ground"
    bpy.ops.object.mode_set(mode="EDIT")
    bpy.ops.mesh.subdivide(number_cuts=7)
    bpy.ops.object.mode_set(mode="OBJECT")
    mesh = plane.data
    for vertex in mesh.vertices:
        x, y, _ = vertex.co
        vertex.co.z = quantized(0.2 * math.sin(2.5 * x) * math.cos(1.7 * y) + 0.05 * x)
    meadow = bpy.data.materials.new("Meadow")
    rock = bpy.data.materials.new("Rock")
    mesh.materials.append(meadow)
    mesh.materials.append(rock)
    for polygon in mesh.polygons:
        centre = polygon.center
        polygon.material_index = 0 if (centre.x + 0.6 * centre.y) < 0.3 else 1
    wet = plane.vertex_groups.new(name="Wet")
    for vertex in mesh.vertices:
        if vertex.co.y > 0.75:
            continue  # some points have no weight at all
        wet.add([vertex.index], quantized(0.5 + 0.5 * math.sin(3.0 * vertex.co.x), 1.0 / 8.0), "REPLACE")
    mesh.update()
    return plane


def select_material_faces(plane, index):
    bpy.context.view_layer.objects.active = plane
    bpy.ops.object.mode_set(mode="EDIT")
    bpy.ops.mesh.select_all(action="DESELECT")
    bpy.ops.object.mode_set(mode="OBJECT")
    for polygon in plane.data.polygons:
        polygon.select = polygon.material_index == index
    bpy.ops.object.mode_set(mode="EDIT")


def make_grass(options, settings, density_group):
    settings.set_value(options, "Grasses", BLADES)
    settings.set_value(options, "Random seed", SEED)
    settings.set_value(options, "Segmens", 5)
    settings.set_value(options, "Length", 0.25)
    options.density_group = density_group or settings.NO_DENSITY_MAP
    options.replace = True
    result = bpy.ops.swardsmith.make_grass()
    check(result == {"FINISHED"}, "Make grass answered %s" % result)
    grass = bpy.data.objects.get("Grass")
    check(grass is not None, "no object \"Grass\" after Make grass")
    return grass


def export_obj(plane, path):
    bpy.ops.object.mode_set(mode="OBJECT")
    bpy.ops.object.select_all(action="DESELECT")
    plane.select_set(True)
    bpy.ops.wm.obj_export(filepath=path, export_selected_objects=True)


def run(swardsmith_exe, flags, ground, out):
    command = [swardsmith_exe, "grow", ground, "-o", out, "--grass-only", "-q",
               "--grass-count", str(BLADES), "--random-seed", str(SEED), "--segment-count", "5",
               "--blade-length", "0.25", "--select-surface", "Meadow"] + flags
    completed = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    check(completed.returncode == 0, "%s failed: %s" % (" ".join(command), completed.stdout))


class Unmirrored:
    """Grass the command line writes to LWO2 from a right-handed ground (OBJ)
    is mirrored into LWO2's left-handed frame, z negated and each polygon's
    corners reversed; this turns it back."""

    def __init__(self, mesh):
        self._mesh = mesh
        self.points = [(x, y, -z) for x, y, z in mesh.points]
        self.polygons = [tuple(reversed(polygon)) for polygon in mesh.polygons]

    def point_map(self, kind, name):
        return self._mesh.point_map(kind, name)

    def corner_map(self, kind, name, dimension=2):
        values, out, first = self._mesh.corner_map(kind, name), [], 0
        for polygon in self._mesh.polygons:
            for corner in reversed(range(first, first + len(polygon))):
                out.extend(values[dimension * corner:dimension * (corner + 1)])
            first += len(polygon)
        return out


def compare(grass, expected, what):
    """grass: the Blender object; expected: the command line's grass (module axes)."""
    mesh = grass.data
    points = expected.points
    check(len(mesh.vertices) == len(points),
          "%s: %d points in Blender, %d from the command line" % (what, len(mesh.vertices), len(points)))
    check(len(points) > 0, what + ": no grass at all")
    worst = 0.0
    for vertex, (x, y, z) in zip(mesh.vertices, points):
        back = (x, -z, y)  # module +Y up to Blender +Z up
        worst = max(worst, max(abs(a - b) for a, b in zip(vertex.co, back)))
    check(worst <= TOLERANCE, "%s: points differ by up to %g" % (what, worst))
    polygons = [tuple(polygon.vertices) for polygon in mesh.polygons]
    check(polygons == expected.polygons, what + ": the polygons differ")
    uv_layer = mesh.uv_layers.get("grass")
    check(uv_layer is not None, what + ": no UV map \"grass\"")
    corner_uv = expected.corner_map("TXUV", "grass")
    uv_worst = max(max(abs(loop.uv[0] - corner_uv[2 * i]), abs(loop.uv[1] - corner_uv[2 * i + 1]))
                   for i, loop in enumerate(uv_layer.data))
    check(uv_worst == 0.0, "%s: UVs differ by up to %g" % (what, uv_worst))
    group = grass.vertex_groups.get("SW_thick")
    check(group is not None, what + ": no vertex group \"SW_thick\"")
    weights = expected.point_map("WGHT", "SW_thick")
    for vertex in mesh.vertices:
        got = [g.weight for g in vertex.groups if g.group == group.index]
        check(got and got[0] == weights[vertex.index],
              "%s: weight of point %d is %s, the command line's %g" % (what, vertex.index, got, weights[vertex.index]))
    colour = mesh.color_attributes.get("SW_thick_color")
    check(colour is not None and colour.domain == "POINT", what + ": no colour attribute of the weight")
    check(all(abs(colour.data[i].color[0] - weights[i]) < 1e-7 for i in range(len(weights))),
          what + ": the colour attribute is not the weight")
    material = mesh.materials[0] if mesh.materials else None
    check(material is not None and not material.use_backface_culling, what + ": no double-sided material")
    print("%s: %d points, %d polygons equal (largest difference %g)" % (what, len(points), len(polygons), worst))


def main():
    arguments = sys.argv[sys.argv.index("--") + 1:]
    swardsmith_exe, work = arguments[0], arguments[1]
    bpy.ops.wm.read_factory_settings(use_empty=True)
    module = addon_utils.enable("swardsmith_grass", default_set=True, handle_error=None)
    check(module is not None, "the add-on swardsmith_grass did not enable")
    from swardsmith_grass import engine, settings
    check(engine.session() is not None, "the add-on's library: " + engine.problem())
    swardsmith = engine.swardsmith
    options = bpy.context.scene.swardsmith
    plane = build_plane()
    obj_path = os.path.join(work, "ground.obj")
    export_obj(plane, obj_path)

    # Without a density map: the command line grows on Blender's OBJ export as it is.
    select_material_faces(plane, 0)
    grass = make_grass(options, settings, None)
    check(grass.mode == "OBJECT" and plane.mode == "EDIT", "Make grass left the modes changed")
    out = os.path.join(work, "plain.lwo")
    run(swardsmith_exe, [], obj_path, out)
    compare(grass, Unmirrored(swardsmith.read_mesh(out)), "without a density map")
    plain = [tuple(v.co) for v in grass.data.vertices]

    # With the vertex group as the density map.
    bpy.context.view_layer.objects.active = plane
    grass = make_grass(options, settings, "Wet")
    check(len([o for o in bpy.data.objects if o.name.startswith("Grass")]) == 1,
          "replacing the last grass made another object")
    exported = swardsmith.read_mesh(obj_path)
    wet = plane.vertex_groups["Wet"]
    weights = []
    for vertex in plane.data.vertices:
        found = [g.weight for g in vertex.groups if g.group == wet.index]
        weights.append(found[0] if found else None)
    with swardsmith.Mesh.from_arrays(exported.point_array(), corner_counts=exported.polygon_arrays()[0],
                                     corners=exported.polygon_arrays()[1], surfaces=exported.surfaces,
                                     weight_maps={"Wet": weights}) as ground:
        ground_path = os.path.join(work, "ground-wet.lwo")
        ground.write(ground_path)
    out = os.path.join(work, "wet.lwo")
    run(swardsmith_exe, ["--density-map", "Wet"], ground_path, out)
    compare(grass, swardsmith.read_mesh(out), "with the density map")
    check([tuple(v.co) for v in grass.data.vertices] != plain, "the density map changed nothing")

    # The preview draws over the selection; the panel's enable rules follow the template.
    from swardsmith_grass import preview
    bpy.context.view_layer.objects.active = plane
    check(len(preview.compute(bpy.context)) > 0, "no preview lines: " + preview.problem())
    session = engine.session()
    check(session.enabled("Closed") == (False, "Need a template in background layer."),
          "without a template \"Closed\" is %s" % (session.enabled("Closed"),))
    section = bpy.data.meshes.new("Section")
    section.from_pydata([(-0.03125, 0.0, 0.0), (0.0, 0.015625, 0.0), (0.03125, 0.0, 0.0)], [], [(0, 1, 2)])
    template = bpy.data.objects.new("Section", section)
    bpy.context.scene.collection.objects.link(template)
    options.template = template
    check(len(preview.compute(bpy.context)) > 0, "no preview lines with a template: " + preview.problem())
    check(session.enabled("Closed")[0], "with a template \"Closed\" stays disabled")
    check(session.enabled("Width") == (False, "There is a template in background layer."),
          "with a template \"Width\" is %s" % (session.enabled("Width"),))

    # The template object is the command line's --background file.
    template_path = os.path.join(work, "section.obj")
    export_obj(template, template_path)
    select_material_faces(plane, 0)
    grass = make_grass(options, settings, None)
    out = os.path.join(work, "template.lwo")
    run(swardsmith_exe, ["--background", template_path], obj_path, out)
    compare(grass, Unmirrored(swardsmith.read_mesh(out)), "with a template")
    options.template = None

    session.shelf = os.path.join(work, "shelf")
    options.preset_name = "test meadow"
    check(bpy.ops.swardsmith.add_preset() == {"FINISHED"}, "Add preset failed")
    settings.set_value(options, "Random seed", 1)
    check(bpy.ops.swardsmith.apply_preset(name="test meadow") == {"FINISHED"}, "apply preset failed")
    check(getattr(options, settings.identifier(settings.control_named("Random seed"))) == SEED,
          "the preset did not bring back the seed")

    # Blender's Python has numpy: the package takes its arrays as it takes lists.
    import numpy
    points = [(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (1.0, 0.0, 1.0), (0.0, 0.0, 1.0)]
    seeded = {"Grasses": 20, "Random seed": 5}
    session.close()
    engine.close()
    from_lists = swardsmith.grow(points, [(0, 1, 2, 3)], settings=seeded)
    from_numpy = swardsmith.grow(numpy.array(points, dtype=numpy.float32), numpy.array([[0, 1, 2, 3]]),
                                 selected=numpy.array([True]), settings=seeded)
    check(from_numpy.points == from_lists.points and from_numpy.polygons == from_lists.polygons,
          "numpy arrays gave other grass than lists")

    # A grow cancelled before its first blade adds no object and says so.
    from swardsmith_grass import operators
    try:
        swardsmith.grow(points, [(0, 1, 2, 3)], settings=seeded, progress=lambda *report: True)
        fail("a grow cancelled at once was not cancelled")
    except swardsmith.CancelledError as cancelled:
        empty = cancelled.result
    check(empty.blades == 0 and empty.uv == [] and empty.weights == [],
          "the grass of no blades: %d blades" % empty.blades)

    class Reports:
        said = []

        def report(self, kinds, text):
            self.said.append((kinds, text))

    objects = len(bpy.data.objects)
    operators._finish(Reports(), bpy.context, empty)
    check(len(bpy.data.objects) == objects, "a grow cancelled before its first blade added an object")
    check(Reports.said == [({"WARNING"}, "Cancelled before the first blade: nothing was added")],
          "the cancelled grow reported %s" % Reports.said)
    print("PASS")


try:
    main()
except SystemExit:
    raise
except BaseException:
    traceback.print_exc()
    fail("an exception")
sys.stdout.flush()
os._exit(0)
