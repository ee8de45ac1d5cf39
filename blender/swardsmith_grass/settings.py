"""The tool's settings as Blender properties, made from the panel
description the library gives: one property per control with a value, of
the kind its control class asks for, with the tool's bounds and defaults.
Percentages are shown as Blender shows them (0 to 100) and handed to the
tool as fractions; angles and lengths use Blender's units."""

import struct

import bpy

from . import engine

DENSITY_MAP = "Density map"
NO_DENSITY_MAP = "__none__"  # an empty identifier would make the entry a separator

# Filled by build(): what the panel shows, in the tool's order.
controls = []  # swardsmith.Control of every control
groups = []    # swardsmith.Group
title = ""


def identifier(control):
    return "c_%04x" % control.id


def shown(control):
    """Controls drawn as properties: the ones with a value the user sets."""
    return control.has_value and not control.hidden and control.name != DENSITY_MAP


def _changed(self, context):
    from . import preview
    push(self)
    preview.request()


def _property(control):
    name = control.name
    low, high = (control.range[0], control.range[1]) if control.range else (None, None)
    bounds = {}
    if control.kind == "iBoolean":
        return bpy.props.BoolProperty(name=name, default=bool(control.default), update=_changed)
    if control.kind == "iPopChoice":
        items = [(str(i), label, label) for i, label in enumerate(control.choices)]
        return bpy.props.EnumProperty(name=name, items=items, default=str(int(control.default)),
                                      update=_changed)
    if control.kind == "integer":
        if control.range:
            bounds = {"soft_min": int(low), "soft_max": int(high), "min": int(low)}
        return bpy.props.IntProperty(name=name, default=int(control.default), update=_changed, **bounds)
    if control.kind == "percent":
        return bpy.props.FloatProperty(name=name, default=control.default * 100.0, subtype="PERCENTAGE",
                                       soft_min=0.0, soft_max=100.0, precision=1, update=_changed)
    if control.kind == "angle":
        return bpy.props.FloatProperty(name=name, default=control.default, subtype="ANGLE",
                                       update=_changed)
    if control.kind == "distance":
        if control.range:
            bounds = {"soft_min": low, "soft_max": high}
        return bpy.props.FloatProperty(name=name, default=control.default, subtype="DISTANCE",
                                       unit="LENGTH", precision=4, update=_changed, **bounds)
    return bpy.props.FloatProperty(name=name, default=control.default, precision=4, update=_changed)


def _as_typed(value):
    """Blender keeps a float property in single precision: the shortest
    decimal that gives the same float is the number the user typed."""
    stored = struct.pack("f", value)
    for digits in range(6, 10):
        text = "%.*g" % (digits, value)
        if struct.pack("f", float(text)) == stored:
            return float(text)
    return value


def module_value(settings, control):
    """The property's value as the tool takes it: a number, or an entry's
    label. A setting never touched is the tool's own default, exactly."""
    key = identifier(control)
    if not settings.is_property_set(key):
        return control.choices[int(control.default)] if control.kind == "iPopChoice" else control.default
    value = getattr(settings, key)
    if control.kind == "iPopChoice":
        return control.choices[int(value)]
    if control.kind == "iBoolean":
        return 1 if value else 0
    if control.kind == "percent":
        return _as_typed(value) * 0.01  # as the command line reads "35%"
    if isinstance(value, float):
        return _as_typed(value)
    return value


def push(settings, session=None):
    """Hands every setting to the tool, in the panel's order, as typing them
    into its panel would. Nothing happens while a grow runs."""
    session = session or engine.session()
    if session is None or engine.growing:
        return
    for control in controls:
        if shown(control):
            session.set(control.name, module_value(settings, control))


def apply_all(options, session):
    """Every setting and the density map, before a preview or a grow."""
    for control in controls:
        if shown(control):
            session.set(control.name, module_value(options, control))
    session.set(DENSITY_MAP, density_group(options) or 0)


def density_group(options):
    """The vertex group chosen as the density map, or "" for none."""
    return "" if options.density_group == NO_DENSITY_MAP else options.density_group


# Blender needs the texts of dynamic items kept alive by the caller.
_group_items = []


def _vertex_groups(self, context):
    items = [(NO_DENSITY_MAP, "none", "No density map")]
    obj = context.object if context else None
    if obj is not None and obj.type == "MESH":
        items += [(group.name, group.name, "Blade density follows this vertex group")
                  for group in obj.vertex_groups]
    _group_items[:] = items
    return _group_items


def _tabs(self, context):
    return [(group.label, group.label, "") for group in groups if group.tab]


def _mesh_object(self, obj):
    return obj.type == "MESH"


settings_class = None


def build():
    """Reads the panel description and registers the settings on the scene."""
    global settings_class, title
    session = engine.session()
    annotations = {
        "density_group": bpy.props.EnumProperty(
            name=DENSITY_MAP, items=_vertex_groups, update=_changed,
            description="Vertex group of the active mesh that sets the blade density"),
        "template": bpy.props.PointerProperty(
            name="Template", type=bpy.types.Object, poll=_mesh_object, update=_changed,
            description="Mesh whose points give the blade's cross-section (the background layer)"),
        "replace": bpy.props.BoolProperty(
            name="Replace last grass", default=False,
            description="Replace the grass object made last time instead of adding a new one"),
        "show_preview": bpy.props.BoolProperty(
            name="Show preview", default=True, update=_changed,
            description="Draw the wireframe preview of \"Preview grasses\" blades in the viewport"),
        "tab": bpy.props.EnumProperty(name="Tab", items=_tabs),
        "preset_name": bpy.props.StringProperty(name="Name", default="meadow",
                                                description="Name of the preset to add"),
        "last_grass": bpy.props.PointerProperty(type=bpy.types.Object),
    }
    if session is not None:
        controls[:] = session.controls()
        groups[:] = session.groups()
        title = session.title
        for control in controls:
            if shown(control):
                annotations[identifier(control)] = _property(control)
    settings_class = type("SwardsmithSettings", (bpy.types.PropertyGroup,),
                          {"__annotations__": annotations})
    bpy.utils.register_class(settings_class)
    bpy.types.Scene.swardsmith = bpy.props.PointerProperty(type=settings_class)


def unbuild():
    global settings_class
    if settings_class is not None:
        del bpy.types.Scene.swardsmith
        bpy.utils.unregister_class(settings_class)
        settings_class = None
    controls.clear()
    groups.clear()


def control_named(name):
    for control in controls:
        if control.name == name:
            return control
    return None


def set_value(settings, name, value):
    """Sets a setting by the tool's label, in the tool's units (fractions,
    radians, a pop-up's label): for scripts and tests."""
    control = control_named(name)
    if control is None or not shown(control):
        raise KeyError("the tool's panel has no setting %r" % name)
    if control.kind == "iPopChoice":
        value = str(control.choices.index(value) if isinstance(value, str) else int(value))
    elif control.kind == "percent":
        value = value * 100.0
    elif control.kind == "iBoolean":
        value = bool(value)
    elif control.kind == "integer":
        value = int(value)
    setattr(settings, identifier(control), value)
