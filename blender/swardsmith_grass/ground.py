"""Blender meshes to the library's meshes and the grass back to an object.

The ground is read the way Blender's OBJ exporter writes it: vertices in
their order, polygons in theirs, stably sorted by material slot when the
mesh has more than one, material names as surfaces, axes converted. So the
grass made here is the grass `swardsmith grow` makes on that export."""

import bmesh
import bpy

from . import axes
from .engine import swardsmith

GRASS_OBJECT = "Grass"
GRASS_MATERIAL = "Swardsmith grass"
UV_MAP = "grass"
WEIGHT_GROUP = "SW_thick"
WEIGHT_COLOUR = "SW_thick_color"
GREEN = (0.12, 0.42, 0.05, 1.0)


def _open_bmesh(obj):
    if obj.mode == "EDIT":
        return bmesh.from_edit_mesh(obj.data), False
    bm = bmesh.new()
    bm.from_mesh(obj.data)
    return bm, True


def polygon_order(material_indices, slot_count):
    """Polygon indices in the order the OBJ exporter writes them."""
    order = list(range(len(material_indices)))
    if slot_count > 1:
        order.sort(key=lambda i: material_indices[i])
    return order


def ground_mesh(obj, density_group="", selected_only=None):
    """The object's mesh (local coordinates) as a swardsmith.Mesh. In Edit
    Mode the selected faces are grown on, in Object Mode all of them
    (selected_only overrides); density_group names the weight map passed."""
    if selected_only is None:
        selected_only = obj.mode == "EDIT"
    bm, owned = _open_bmesh(obj)
    try:
        bm.verts.index_update()
        flat = []
        for vert in bm.verts:
            flat.extend(vert.co)
        faces = list(bm.faces)
        order = polygon_order([face.material_index for face in faces], len(obj.material_slots))
        slots = obj.material_slots
        polygons = []
        selected = []
        surfaces = []
        for i in order:
            face = faces[i]
            polygons.append([vert.index for vert in face.verts])
            selected.append(face.select if selected_only else True)
            slot = slots[face.material_index] if face.material_index < len(slots) else None
            surfaces.append(slot.material.name if slot is not None and slot.material else None)
        weight_maps = {}
        group = obj.vertex_groups.get(density_group) if density_group else None
        if group is not None:
            layer = bm.verts.layers.deform.active
            weights = [None] * len(bm.verts)
            if layer is not None:
                for vert in bm.verts:
                    weights[vert.index] = vert[layer].get(group.index)
            weight_maps[group.name] = weights
    finally:
        if owned:
            bm.free()
    return swardsmith.Mesh.from_arrays(axes.points_to_module(flat), polygons, selected=selected,
                                       surfaces=surfaces if any(surfaces) else None,
                                       weight_maps=weight_maps)


def template_mesh(obj):
    """A template object's geometry (local coordinates) as the background layer."""
    if obj is None or obj.type != "MESH":
        return None
    mesh = obj.data
    flat = [0.0] * (3 * len(mesh.vertices))
    mesh.vertices.foreach_get("co", flat)
    polygons = [list(polygon.vertices) for polygon in mesh.polygons]
    return swardsmith.Mesh.from_arrays(axes.points_to_module(flat), polygons)


def grass_material():
    material = bpy.data.materials.get(GRASS_MATERIAL)
    if material is None:
        material = bpy.data.materials.new(GRASS_MATERIAL)
        material.use_nodes = True
        shader = material.node_tree.nodes.get("Principled BSDF")
        if shader is not None:
            shader.inputs["Base Color"].default_value = GREEN
        material.diffuse_color = GREEN
    # Blades are single sheets: both sides are seen.
    material.use_backface_culling = False
    return material


def _fill_mesh(mesh, result):
    points = axes.points_to_blender(result.point_array)
    mesh.vertices.add(result.point_count)
    mesh.vertices.foreach_set("co", points)
    mesh.loops.add(len(result.corners))
    mesh.loops.foreach_set("vertex_index", result.corners)
    starts = []
    at = 0
    for count in result.corner_counts:
        starts.append(at)
        at += count
    mesh.polygons.add(result.polygon_count)
    mesh.polygons.foreach_set("loop_start", starts)
    mesh.polygons.foreach_set("loop_total", result.corner_counts)
    mesh.update(calc_edges=True)
    uv = mesh.uv_layers.new(name=UV_MAP)
    uv.data.foreach_set("uv", result.corner_map("TXUV", result.UV_MAP))
    weights = result.point_map("WGHT", result.WEIGHT_MAP)
    colours = [0.0] * (4 * len(weights))
    for i, weight in enumerate(weights):
        colours[4 * i:4 * i + 4] = (weight, weight, weight, 1.0)
    colour = mesh.color_attributes.new(WEIGHT_COLOUR, "FLOAT_COLOR", "POINT")
    colour.data.foreach_set("color", colours)
    mesh.materials.append(grass_material())


def _add_weights(obj, weights):
    group = obj.vertex_groups.new(name=WEIGHT_GROUP)
    by_weight = {}
    for i, weight in enumerate(weights):
        by_weight.setdefault(weight, []).append(i)
    for weight, indices in by_weight.items():
        group.add(indices, weight, "REPLACE")


def grass_object(context, source, result, replace_object=None):
    """The grass as an object beside source (same placement), or in place
    of replace_object's mesh."""
    mesh = bpy.data.meshes.new(GRASS_OBJECT)
    _fill_mesh(mesh, result)
    if replace_object is not None and replace_object.name in bpy.data.objects:
        old = replace_object.data
        replace_object.data = mesh
        replace_object.vertex_groups.clear()
        if old.users == 0:
            bpy.data.meshes.remove(old)
        obj = replace_object
    else:
        obj = bpy.data.objects.new(GRASS_OBJECT, mesh)
        collection = source.users_collection[0] if source.users_collection else context.collection
        collection.objects.link(obj)
    obj.matrix_world = source.matrix_world.copy()
    _add_weights(obj, result.point_map("WGHT", result.WEIGHT_MAP))
    return obj
