"""Run in Blender with a window (under Xvfb, --enable-event-simulate): the
preview is made again when a setting changes, it is drawn only while the
sidebar shows the Swardsmith tab, and "Make grass" from the interface grows
in its thread with progress in the status bar, and Esc cancels it, keeping
the blades made so far as the Grass object."""

import os
import sys
import traceback

import addon_utils
import bmesh
import bpy

REQUESTED = 200000  # far more than are made between the first blade and the Esc
deadline = [300.0]  # seconds of polling before the test gives up: generous, for a loaded machine


def finish(ok, message):
    print(("PASS: " if ok else "FAIL: ") + message)
    sys.stdout.flush()
    os._exit(0 if ok else 1)


def viewport():
    window = bpy.context.window_manager.windows[0]
    area = next(area for area in window.screen.areas if area.type == "VIEW_3D")
    region = next(region for region in area.regions if region.type == "WINDOW")
    return window, area, region


def start():
    try:
        from swardsmith_grass import settings
        mesh = bpy.data.meshes.new("Ground")
        bm = bmesh.new()
        bmesh.ops.create_grid(bm, x_segments=40, y_segments=40, size=5.0)
        bm.to_mesh(mesh)
        bm.free()
        ground = bpy.data.objects.new("Ground", mesh)
        bpy.context.scene.collection.objects.link(ground)
        bpy.context.view_layer.objects.active = ground
        options = bpy.context.scene.swardsmith
        settings.set_value(options, "Preview grasses", 3)
    except BaseException:
        traceback.print_exc()
        finish(False, "an exception while making the ground")
    bpy.app.timers.register(preview_follows, first_interval=0.1)
    return None


seen = {}


def preview_follows():
    """The preview of 3 blades appears by itself, then one of 12 when the setting changes."""
    from swardsmith_grass import preview, settings
    deadline[0] -= 0.1
    if deadline[0] < 0:
        finish(False, "the preview did not follow the settings: %s %s" % (seen, preview.problem()))
    count = len(preview.lines())
    if "few" not in seen:
        if count == 0:
            return 0.1
        seen["few"] = count
        settings.set_value(bpy.context.scene.swardsmith, "Preview grasses", 12)
        return 0.1
    if count <= seen["few"]:
        return 0.1
    bpy.app.timers.register(drawn_while_the_tab_shows, first_interval=0.1)
    return None


def sidebar(area):
    return next(region for region in area.regions if region.type == "UI")


tab = {"stage": "hidden", "wait": 5, "tries": 0}


def drawn_while_the_tab_shows():
    """The sidebar hidden: no preview. Shown, its tabs cycled with Ctrl+wheel
    until the Swardsmith tab shows: the preview. Hidden again: none."""
    from swardsmith_grass import preview
    deadline[0] -= 0.1
    if deadline[0] < 0:
        finish(False, "the Swardsmith tab never showed: %s" % tab)
    window, area, region = viewport()
    space = area.spaces.active
    if tab["stage"] == "hidden":
        space.show_region_ui = False
        area.tag_redraw()
        tab["wait"] -= 1
        if tab["wait"] > 0:
            return 0.1
        if preview.panel_open(area):
            finish(False, "the preview is drawn with the sidebar hidden")
        space.show_region_ui = True
        area.tag_redraw()
        tab["stage"] = "cycling"
        return 0.3
    if tab["stage"] == "cycling":
        if not preview.panel_open(area):
            tab["tries"] += 1
            if tab["tries"] > 100:
                finish(False, "Ctrl+wheel over the sidebar never showed the Swardsmith tab")
            # Over the tabs, which run down the sidebar's right edge.
            ui = sidebar(area)
            x, y = ui.x + ui.width - 5, ui.y + ui.height - 60
            window.event_simulate(type="MOUSEMOVE", value="NOTHING", x=x, y=y)
            window.event_simulate(type="WHEELDOWNMOUSE", value="PRESS", x=x, y=y, ctrl=True)
            return 0.3
        if not preview.lines():
            finish(False, "the tab shows but there is no preview to draw")
        space.show_region_ui = False
        if preview.panel_open(area):
            finish(False, "the preview is still drawn after the sidebar was hidden")
        grow_and_cancel()
        return None
    return None


making = {"blades": False}


def watch_making_blades():
    """Notes when the grow has placed its blades and is making them: an Esc
    sent then lands in the middle of the make pass, however fast it runs."""
    from swardsmith_grass.engine import swardsmith
    grow = swardsmith.Session.grow

    def watched(session, progress=None):
        placed = {"done": False}

        def report(title, done, total):
            if placed["done"] and 0 < done < total:
                making["blades"] = True
            placed["done"] = placed["done"] or (total > 0 and done == total)
            return progress(title, done, total) if progress else False

        return grow(session, report)

    swardsmith.Session.grow = watched


def grow_and_cancel():
    try:
        from swardsmith_grass import settings
        watch_making_blades()
        options = bpy.context.scene.swardsmith
        settings.set_value(options, "Grasses", REQUESTED)
        settings.set_value(options, "Segmens", 25)
        settings.set_value(options, "Random seed", 3)
        window, area, region = viewport()
        with bpy.context.temp_override(window=window, area=area, region=region):
            answer = bpy.ops.swardsmith.make_grass("INVOKE_DEFAULT")
        if answer != {"RUNNING_MODAL"}:
            finish(False, "Make grass from the interface answered %s" % answer)
    except BaseException:
        traceback.print_exc()
        finish(False, "an exception while starting")
    bpy.app.timers.register(cancel_while_making, first_interval=0.01)


def cancel_while_making():
    deadline[0] -= 0.01
    if deadline[0] < 0:
        finish(False, "the grow never reached its make pass")
    if not making["blades"]:
        return 0.01
    window, area, _ = viewport()
    x, y = area.x + area.width // 2, area.y + area.height // 2
    window.event_simulate(type="MOUSEMOVE", value="NOTHING", x=x, y=y)
    window.event_simulate(type="ESC", value="PRESS", x=x, y=y)
    window.event_simulate(type="ESC", value="RELEASE", x=x, y=y)
    bpy.app.timers.register(watch, first_interval=0.1)
    return None


def watch():
    from swardsmith_grass import engine, operators
    deadline[0] -= 0.1
    if deadline[0] < 0:
        finish(False, "Make grass did not end")
    if engine.growing or operators.last_result is None:
        return 0.1
    result = operators.last_result
    grass = bpy.data.objects.get("Grass")
    if grass is None:
        finish(False, "no Grass object after the cancelled grow")
    if not result.cancelled or result.blades >= REQUESTED:
        finish(False, "Esc did not cancel: %d of %d blades, cancelled %s" % (result.blades, REQUESTED, result.cancelled))
    if len(grass.data.vertices) != result.point_count:
        finish(False, "the Grass object has %d points, the cancelled grow made %d"
               % (len(grass.data.vertices), result.point_count))
    finish(True, "the preview followed the settings and the tab; Esc cancelled after %d of %d blades"
           % (result.blades, REQUESTED))
    return None


bpy.context.preferences.view.show_splash = False
if addon_utils.enable("swardsmith_grass", default_set=True, handle_error=None) is None:
    finish(False, "the add-on did not enable")
bpy.app.timers.register(start, first_interval=1.0)
