"""The add-on's operators: "Make grass" (in a thread with progress in the
status bar and Esc to cancel when run from the interface, at once from a
script), and the preset shelf's add and apply."""

import threading

import bpy

from . import engine, ground, preview, settings
from .engine import swardsmith


last_result = None  # the grass of the last "Make grass", for the panel's summary


def _mesh_object(context):
    obj = context.object
    return obj if obj is not None and obj.type == "MESH" else None


def _prepare(context):
    """The session with the scene and every setting handed over; raises
    SwardsmithError."""
    obj = _mesh_object(context)
    options = context.scene.swardsmith
    session = engine.session()
    if session is None:
        raise swardsmith.ModuleError(3, engine.problem())
    with ground.ground_mesh(obj, settings.density_group(options)) as mesh:
        template = ground.template_mesh(options.template)
        try:
            session.set_scene(mesh, template)
        finally:
            if template is not None:
                template.close()
    settings.apply_all(options, session)
    return session


def _finish(operator, context, result):
    global last_result
    last_result = result
    if result.blades == 0 and result.cancelled:
        operator.report({"WARNING"}, "Cancelled before the first blade: nothing was added")
        return
    obj = _mesh_object(context)
    options = context.scene.swardsmith
    replace = options.last_grass if options.replace else None
    grass = ground.grass_object(context, obj, result, replace)
    options.last_grass = grass
    text = "%d blades, %d points, %d polygons" % (result.blades, result.point_count,
                                                  result.polygon_count)
    if result.chosen_seed:
        text += "; random seed 0 chose the new layout %d; \"Random seed\" %d grows it again" % (
            result.chosen_seed, result.chosen_seed)
    if result.cancelled:
        operator.report({"WARNING"}, "Cancelled: kept " + text)
    else:
        operator.report({"INFO"}, "Grew " + text)


class SWARDSMITH_OT_make_grass(bpy.types.Operator):
    """Grow grass on the selected faces (all faces in Object Mode)"""

    bl_idname = "swardsmith.make_grass"
    bl_label = "Make grass"
    bl_options = {"REGISTER", "UNDO"}

    @classmethod
    def poll(cls, context):
        return _mesh_object(context) is not None and not engine.growing

    def execute(self, context):
        try:
            session = _prepare(context)
            try:
                result = session.grow()
            except swardsmith.CancelledError as cancelled:
                result = cancelled.result
        except swardsmith.SwardsmithError as error:
            self.report({"ERROR"}, str(error))
            return {"CANCELLED"}
        _finish(self, context, result)
        return {"FINISHED"}

    def invoke(self, context, event):
        if bpy.app.background:
            return self.execute(context)
        try:
            session = _prepare(context)
        except swardsmith.SwardsmithError as error:
            self.report({"ERROR"}, str(error))
            return {"CANCELLED"}
        self._state = {"done": 0, "total": 0, "cancel": False, "result": None, "error": None}
        self._session = session
        engine.growing = True
        self._thread = threading.Thread(target=self._grow, daemon=True)
        self._thread.start()
        wm = context.window_manager
        self._timer = wm.event_timer_add(0.1, window=context.window)
        wm.progress_begin(0, 100)
        wm.modal_handler_add(self)
        return {"RUNNING_MODAL"}

    def _grow(self):
        state = self._state

        def progress(title, done, total):
            state["done"], state["total"] = done, total
            return state["cancel"]

        try:
            state["result"] = self._session.grow(progress)
        except swardsmith.CancelledError as cancelled:
            state["result"] = cancelled.result
        except swardsmith.SwardsmithError as error:
            state["error"] = str(error)

    def modal(self, context, event):
        state = self._state
        if event.type == "ESC":
            state["cancel"] = True
        if event.type != "TIMER" and event.type != "ESC":
            return {"PASS_THROUGH"}
        wm = context.window_manager
        if self._thread.is_alive():
            total = max(state["total"], 1)
            wm.progress_update(int(100 * state["done"] / total))
            context.workspace.status_text_set(
                "Swardsmith: making grass %d of %d%s" % (state["done"], state["total"],
                                                          " (cancelling)" if state["cancel"] else
                                                          "  -  Esc cancels"))
            return {"RUNNING_MODAL"}
        wm.event_timer_remove(self._timer)
        wm.progress_end()
        context.workspace.status_text_set(None)
        engine.growing = False
        if state["error"]:
            self.report({"ERROR"}, state["error"])
            return {"CANCELLED"}
        _finish(self, context, state["result"])
        preview.request()
        return {"FINISHED"}


class SWARDSMITH_OT_add_preset(bpy.types.Operator):
    """Store the current settings as a preset on the shelf, with its picture"""

    bl_idname = "swardsmith.add_preset"
    bl_label = "Add preset"

    @classmethod
    def poll(cls, context):
        return not engine.growing

    replace: bpy.props.BoolProperty(name="Replace", default=False,
                                    description="Replace a preset of the same name")

    def execute(self, context):
        options = context.scene.swardsmith
        session = engine.session()
        if session is None:
            self.report({"ERROR"}, engine.problem())
            return {"CANCELLED"}
        try:
            settings.apply_all(options, session)
            session.save_preset(options.preset_name.strip(), self.replace)
        except swardsmith.SwardsmithError as error:
            self.report({"ERROR"}, str(error))
            return {"CANCELLED"}
        from . import panel
        panel.forget_pictures()
        self.report({"INFO"}, "Added preset \"%s\"" % options.preset_name.strip())
        return {"FINISHED"}


class SWARDSMITH_OT_apply_preset(bpy.types.Operator):
    """Set the panel from this preset"""

    bl_idname = "swardsmith.apply_preset"
    bl_label = "Apply preset"
    bl_options = {"REGISTER", "UNDO"}

    @classmethod
    def poll(cls, context):
        return not engine.growing

    name: bpy.props.StringProperty(name="Preset")

    def execute(self, context):
        session = engine.session()
        if session is None:
            self.report({"ERROR"}, engine.problem())
            return {"CANCELLED"}
        options = context.scene.swardsmith
        try:
            session.apply_preset(self.name)
            # Read whole before any property changes: each change hands every
            # setting back to the tool.
            values = {control.name: _preset_value(session, control)
                      for control in settings.controls if settings.shown(control)}
            for name, value in values.items():
                settings.set_value(options, name, value)
        except (swardsmith.SwardsmithError, KeyError, ValueError) as error:
            self.report({"ERROR"}, str(error))
            return {"CANCELLED"}
        preview.request()
        return {"FINISHED"}


def _preset_value(session, control):
    value = session.get(control.name)
    if control.kind == "iPopChoice":
        return int(value)
    return value


class SWARDSMITH_OT_refresh_preview(bpy.types.Operator):
    """Draw the preview again for the current selection"""

    bl_idname = "swardsmith.refresh_preview"
    bl_label = "Refresh preview"

    @classmethod
    def poll(cls, context):
        return not engine.growing

    def execute(self, context):
        preview.compute(context)
        for area in context.screen.areas if context.screen else []:
            if area.type == "VIEW_3D":
                area.tag_redraw()
        return {"FINISHED"}


classes = (SWARDSMITH_OT_make_grass, SWARDSMITH_OT_add_preset, SWARDSMITH_OT_apply_preset,
           SWARDSMITH_OT_refresh_preview)
