"""The live wireframe preview: "Preview grasses" blades over the active
mesh's selected faces, drawn in a 3D viewport while its sidebar shows the
Swardsmith panel, and made again shortly after a setting or the mesh changes.

Blender does not say which sidebar tab is shown, but it calls a panel's draw
only while the panel shows: the panel reports each draw, and after each
redraw of a sidebar a handler of ours notes whether the panel was among what
it drew, so the viewport knows the panel is open there."""

import bpy
import gpu
from gpu_extras.batch import batch_for_shader
from mathutils import Vector

from . import axes, engine, ground, settings

COLOUR = (0.35, 0.9, 0.2, 1.0)
DELAY = 0.15  # seconds: edits in a row make one preview

_handler = None
_sidebar_handler = None
_drawn = set()   # areas whose sidebar drew the panel in the redraw under way
_open = set()    # areas whose sidebar showed the panel when it was last drawn
_batch = None
_shader = None
_pending = False
_lines = []      # world-space segment ends of the last preview
_problem = ""    # why there is none


def problem():
    return _problem


def lines():
    return list(_lines)


def panel_drawn(context):
    """Called from the panel's draw: the panel shows in this area's sidebar."""
    if context.area is not None:
        _drawn.add(context.area.as_pointer())


def panel_open(area):
    """Whether the area's sidebar shows the Swardsmith panel now."""
    return area.spaces.active.show_region_ui and area.as_pointer() in _open


def _sidebar_drawn():
    area = bpy.context.area
    key = area.as_pointer()
    was_open = key in _open
    if key in _drawn:
        _open.add(key)
    else:
        _open.discard(key)
    _drawn.discard(key)
    if was_open != (key in _open):
        area.tag_redraw()


def request():
    """Asks for a new preview soon."""
    global _pending
    if not _pending:
        _pending = True
        bpy.app.timers.register(_refresh, first_interval=DELAY)


def _redraw():
    for window in getattr(bpy.context.window_manager, "windows", []):
        for area in window.screen.areas:
            if area.type == "VIEW_3D":
                area.tag_redraw()


def compute(context):
    """Makes the preview of the active object now; the segments, in world space."""
    global _batch, _lines, _problem
    _batch = None
    _lines = []
    _problem = ""
    scene = context.scene
    obj = context.object
    session = engine.session()
    options = getattr(scene, "swardsmith", None)
    if session is None or options is None or not options.show_preview or engine.growing:
        return _lines
    if obj is None or obj.type != "MESH" or obj == options.last_grass:
        return _lines
    try:
        with ground.ground_mesh(obj, settings.density_group(options)) as mesh:
            template = ground.template_mesh(options.template)
            session.set_scene(mesh, template)
            if template is not None:
                template.close()
        settings.apply_all(options, session)
        flat = session.preview()
    except engine.swardsmith.SwardsmithError as error:
        _problem = str(error)
        return _lines
    world = obj.matrix_world
    points = axes.points_to_blender(flat)
    _lines = [tuple(world @ Vector(points[i:i + 3])) for i in range(0, len(points), 3)]
    return _lines


def _refresh():
    global _pending, _batch
    _pending = False
    context = bpy.context
    if getattr(context, "scene", None) is None:
        return None
    compute(context)
    _redraw()
    return None


def _draw():
    global _batch, _shader
    if not _lines or not panel_open(bpy.context.area):
        return
    if _shader is None:
        _shader = gpu.shader.from_builtin("3D_UNIFORM_COLOR")
    if _batch is None:
        _batch = batch_for_shader(_shader, "LINES", {"pos": _lines})
    _shader.bind()
    _shader.uniform_float("color", COLOUR)
    _batch.draw(_shader)


def _mesh_changed(scene, depsgraph):
    obj = bpy.context.object
    if obj is None or obj.type != "MESH" or engine.growing:
        return
    for update in depsgraph.updates:
        if update.id.original == obj and (update.is_updated_geometry or update.is_updated_transform):
            request()
            return


def register():
    global _handler, _sidebar_handler
    if not bpy.app.background:
        _handler = bpy.types.SpaceView3D.draw_handler_add(_draw, (), "WINDOW", "POST_VIEW")
        _sidebar_handler = bpy.types.SpaceView3D.draw_handler_add(
            _sidebar_drawn, (), "UI", "POST_PIXEL")
    bpy.app.handlers.depsgraph_update_post.append(_mesh_changed)


def unregister():
    global _handler, _sidebar_handler, _batch, _lines
    if _handler is not None:
        bpy.types.SpaceView3D.draw_handler_remove(_handler, "WINDOW")
        bpy.types.SpaceView3D.draw_handler_remove(_sidebar_handler, "UI")
        _handler = None
        _sidebar_handler = None
    _drawn.clear()
    _open.clear()
    if _mesh_changed in bpy.app.handlers.depsgraph_update_post:
        bpy.app.handlers.depsgraph_update_post.remove(_mesh_changed)
    _batch = None
    _lines = []
