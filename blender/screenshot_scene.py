"""Makes the picture of the add-on for the README: run by
scripts/blender-addon-screenshot.sh in Blender with a window (under Xvfb).
A displaced plane with grass grown by the add-on, the preview over the
selected faces, and the "Swardsmith" sidebar tab open."""

import math
import sys

import addon_utils
import bmesh
import bpy

output = sys.argv[sys.argv.index("--") + 1]

bpy.ops.wm.read_factory_settings(use_empty=True)
addon_utils.enable("swardsmith_grass", default_set=True, handle_error=None)
from swardsmith_grass import settings  # noqa: E402

bpy.context.preferences.view.show_splash = False


def build_scene():
    mesh = bpy.data.meshes.new("Ground")
    bm = bmesh.new()
    bmesh.ops.create_grid(bm, x_segments=16, y_segments=16, size=2.0)
    for vert in bm.verts:
        x, y, _ = vert.co
        vert.co.z = 0.25 * math.sin(1.3 * x) * math.cos(0.9 * y)
    bm.to_mesh(mesh)
    bm.free()
    ground = bpy.data.objects.new("Ground", mesh)
    bpy.context.scene.collection.objects.link(ground)
    soil = bpy.data.materials.new("Soil")
    soil.diffuse_color = (0.32, 0.22, 0.12, 1.0)
    mesh.materials.append(soil)
    wet = ground.vertex_groups.new(name="Wet")
    for vertex in mesh.vertices:
        wet.add([vertex.index], max(0.0, min(1.0, 0.6 - 0.3 * vertex.co.x)), "REPLACE")
    bpy.context.view_layer.objects.active = ground
    ground.select_set(True)
    options = bpy.context.scene.swardsmith
    settings.set_value(options, "Grasses", 6000)
    settings.set_value(options, "Random seed", 7)
    settings.set_value(options, "Length", 0.3)
    settings.set_value(options, "Width", 0.02)
    settings.set_value(options, "Preview grasses", 40)
    options.density_group = "Wet"
    return ground


def frame():
    window = bpy.context.window_manager.windows[0]
    area = next(area for area in window.screen.areas if area.type == "VIEW_3D")
    region = next(region for region in area.regions if region.type == "WINDOW")
    with bpy.context.temp_override(window=window, area=area, region=region):
        ground = build_scene()
        bpy.ops.swardsmith.make_grass()
        bpy.context.scene.swardsmith.preset_name = "meadow"
        bpy.ops.swardsmith.add_preset()
        bpy.context.view_layer.objects.active = ground
        ground.select_set(True)
        space = area.spaces.active
        space.show_region_ui = True
        space.shading.type = "SOLID"
        space.shading.color_type = "MATERIAL"
        space.overlay.show_floor = False
        view = space.region_3d
        view.view_perspective = "PERSP"
        view.view_distance = 6.5
        view.view_rotation = (0.82, 0.42, 0.17, 0.34)
        view.view_location = (0.0, 0.0, 0.0)
        from swardsmith_grass import preview
        preview.compute(bpy.context)
        area.tag_redraw()
    return None


def _sidebar():
    window = bpy.context.window_manager.windows[0]
    area = next(area for area in window.screen.areas if area.type == "VIEW_3D")
    return window, next(region for region in area.regions if region.type == "UI")


def _tab_position():
    """The "Swardsmith" tab: the last of the four on the sidebar's right
    edge (Item, Tool, View, Swardsmith), 3.5 tab lengths below its top."""
    _, sidebar = _sidebar()
    scale = bpy.context.preferences.system.ui_scale
    return sidebar.x + sidebar.width - int(10 * scale), sidebar.y + sidebar.height - int(195 * scale)


def hover_tab():
    window, _ = _sidebar()
    x, y = _tab_position()
    window.event_simulate(type="MOUSEMOVE", value="NOTHING", x=x, y=y)
    return None


def click_tab():
    window, _ = _sidebar()
    x, y = _tab_position()
    window.event_simulate(type="LEFTMOUSE", value="PRESS", x=x, y=y)
    window.event_simulate(type="LEFTMOUSE", value="RELEASE", x=x, y=y)
    window.event_simulate(type="MOUSEMOVE", value="NOTHING", x=300, y=300)
    return None


def shoot():
    bpy.ops.screen.screenshot(filepath=output)
    bpy.ops.wm.quit_blender()
    return None


bpy.app.timers.register(frame, first_interval=0.5)
bpy.app.timers.register(hover_tab, first_interval=2.0)
bpy.app.timers.register(click_tab, first_interval=2.5)
bpy.app.timers.register(shoot, first_interval=4.0)
