"""The "Swardsmith" tab of the 3D viewport's sidebar: the tool's controls laid
out from its panel description (controls outside any group first, then one
tab per group, each control greyed out with the reason while an enable rule
holds it), the ground options, "Make grass", and the preset shelf with its
pictures."""

import os

import bpy
import bpy.utils.previews

from . import engine, operators, preview, settings

_pictures = None  # bpy.utils.previews collection of the shelf's PNGs


def forget_pictures():
    global _pictures
    if _pictures is not None:
        bpy.utils.previews.remove(_pictures)
    _pictures = None


def _picture(name, path):
    global _pictures
    if _pictures is None:
        _pictures = bpy.utils.previews.new()
    if name not in _pictures and os.path.exists(path):
        _pictures.load(name, path, "IMAGE")
    return _pictures[name].icon_id if name in _pictures else 0


def _draw_control(layout, options, control, session, messages):
    # While a grow runs in its thread the session is its alone: nothing is
    # asked of it, and the settings wait.
    if engine.growing:
        enabled, message = False, "Making grass: Esc cancels"
    else:
        enabled, message = session.enabled(control.name)
    row = layout.row()
    row.enabled = enabled
    if control.kind == "iPopChoice":  # the label beside a pop-up leaves it no room
        row.label(text=control.name)
        row.prop(options, settings.identifier(control), text="")
    else:
        row.prop(options, settings.identifier(control))
    if not enabled and message not in messages:
        messages.append(message)


def _labelled(layout, options, name, label):
    row = layout.row()
    row.label(text=label)
    row.prop(options, name, text="")


def _group_controls(group):
    by_id = {control.id: control for control in settings.controls}
    return [by_id[i] for i in group.members if i in by_id]


class SWARDSMITH_PT_grass(bpy.types.Panel):
    bl_space_type = "VIEW_3D"
    bl_region_type = "UI"
    bl_category = "Swardsmith"
    bl_label = "Swardsmith"

    def draw(self, context):
        preview.panel_drawn(context)
        layout = self.layout
        session = engine.session()
        if session is None:
            layout.label(text="The grass library did not load:", icon="ERROR")
            layout.label(text=engine.problem())
            return
        options = context.scene.swardsmith
        obj = context.object
        if obj is None or obj.type != "MESH":
            layout.label(text="Select a mesh to grow grass on", icon="INFO")
        mode = "selected faces" if obj is not None and obj.mode == "EDIT" else "all faces"
        column = layout.column()
        column.scale_y = 1.4
        column.operator("swardsmith.make_grass", text="Make grass (%s)" % mode, icon="OUTLINER_OB_CURVES")
        last = operators.last_result
        if last is not None:
            layout.label(text=("Cancelled: %d blades kept" if last.cancelled else "Made %d blades") % last.blades)
            if last.chosen_seed:
                layout.label(text="Layout of random seed %d: set it to grow this again"
                             % last.chosen_seed)
        layout.prop(options, "replace")
        if obj is not None and obj.type == "MESH":
            _labelled(layout, options, "density_group", "Density map")
        _labelled(layout, options, "template", "Template")
        row = layout.row(align=True)
        row.prop(options, "show_preview")
        row.operator("swardsmith.refresh_preview", text="", icon="FILE_REFRESH")
        if preview.problem() and options.show_preview:
            layout.label(text=preview.problem(), icon="ERROR")
        messages = []
        grouped = {member for group in settings.groups for member in group.members}
        for control in settings.controls:
            if settings.shown(control) and control.id not in grouped:
                _draw_control(layout, options, control, session, messages)
        tabs = [group for group in settings.groups if group.tab]
        if tabs:
            layout.row().prop(options, "tab", expand=True)
        for group in settings.groups:
            if group.tab and group.label != options.tab:
                continue
            box = layout.box()
            if not group.tab:
                box.label(text=group.label)
            for control in _group_controls(group):
                if settings.shown(control):
                    _draw_control(box, options, control, session, messages)
        for message in messages:
            layout.label(text=message, icon="INFO")


class SWARDSMITH_PT_presets(bpy.types.Panel):
    bl_space_type = "VIEW_3D"
    bl_region_type = "UI"
    bl_category = "Swardsmith"
    bl_label = "Presets"
    bl_parent_id = "SWARDSMITH_PT_grass"

    def draw(self, context):
        layout = self.layout
        session = engine.session()
        if session is None:
            return
        options = context.scene.swardsmith
        if engine.growing:
            layout.label(text="Making grass: Esc cancels")
            return
        row = layout.row(align=True)
        row.prop(options, "preset_name", text="")
        row.operator("swardsmith.add_preset", text="Add preset", icon="ADD")
        try:
            names = session.presets()
        except engine.swardsmith.SwardsmithError as error:
            layout.label(text=str(error), icon="ERROR")
            return
        if not names:
            layout.label(text="No presets in " + session.shelf)
        grid = layout.grid_flow(columns=2, even_columns=True)
        for name in names:
            cell = grid.box().column(align=True)
            icon = _picture(name, session.preset_picture(name))
            if icon:
                cell.template_icon(icon_value=icon, scale=5.0)
            cell.operator("swardsmith.apply_preset", text=name).name = name


classes = (SWARDSMITH_PT_grass, SWARDSMITH_PT_presets)
