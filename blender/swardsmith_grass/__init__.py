"""Swardsmith grass inside Blender: the grass tool's panel in the sidebar of
the 3D viewport, its live preview, "Make grass" on the selected faces, and
its preset shelf, all through the same library as the `swardsmith` command
line, so both grow the same grass."""

bl_info = {
    "name": "Swardsmith grass",
    "author": "Swardsmith developers",
    "version": (2, 0, 0),
    "blender": (3, 4, 0),
    "location": "3D Viewport > Sidebar > Swardsmith",
    "description": "Grows grass blades on the selected faces of a mesh",
    "category": "Add Mesh",
}

import bpy

from . import engine, operators, panel, preview, settings


def register():
    settings.build()
    for cls in operators.classes + panel.classes:
        bpy.utils.register_class(cls)
    preview.register()


def unregister():
    preview.unregister()
    panel.forget_pictures()
    for cls in reversed(operators.classes + panel.classes):
        bpy.utils.unregister_class(cls)
    settings.unbuild()
    engine.close()
