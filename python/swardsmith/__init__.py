"""Swardsmith grass from Python: the stand-in host's library through ctypes.

    import swardsmith
    result = swardsmith.grow(points, polygons, selected=[...],
                             weight_maps={"Wet": [...]},
                             settings={"Grasses": 500, "Random seed": 7,
                                       "Density map": "Wet"})
    result.points, result.polygons, result.uv, result.weights

Coordinates are the module's: +Y is up. Settings are named by the panel's
labels ("Grasses", "Segmens", "Random seed", ...); fractions are fractions
(0.35), angles radians, lengths model units; a pop-up takes its entry's
label. The same mesh and settings give the same grass as `swardsmith grow`.

Only the standard library is needed; any sequence works where an array is
asked for (lists, array.array, numpy arrays).
"""

import array
import ctypes
import numbers
from collections import namedtuple

from . import _native

__all__ = [
    "grow", "read_mesh", "Mesh", "Result", "Session", "Control", "Group", "Rule",
    "SwardsmithError", "CancelledError", "NoPolygonsError", "UnknownControlError",
    "SettingValueError", "UnknownWeightMapError", "ModuleError", "FileError", "PresetError",
    "BusyError",
]

OK = 0
CANCELLED = 1


class SwardsmithError(Exception):
    """A failure of the library: status is its code, the text its message."""

    def __init__(self, status, message):
        super().__init__(message)
        self.status = status


class CancelledError(SwardsmithError):
    """The progress callback cancelled; result holds the blades made so far."""

    def __init__(self, status, message, result=None):
        super().__init__(status, message)
        self.result = result


class ArgumentError(SwardsmithError, ValueError):
    pass


class ModuleError(SwardsmithError):
    pass


class NoPolygonsError(SwardsmithError):
    pass


class UnknownControlError(SwardsmithError, KeyError):
    def __str__(self):
        return self.args[0]


class SettingValueError(SwardsmithError, ValueError):
    pass


class UnknownWeightMapError(SwardsmithError, KeyError):
    def __str__(self):
        return self.args[0]


class FileError(SwardsmithError, OSError):
    pass


class PresetError(SwardsmithError):
    pass


class BusyError(SwardsmithError):
    pass


class ToolError(SwardsmithError):
    pass


_ERRORS = {
    1: CancelledError, 2: ArgumentError, 3: ModuleError, 4: NoPolygonsError,
    5: UnknownControlError, 6: SettingValueError, 7: UnknownWeightMapError, 8: FileError,
    9: PresetError, 10: BusyError, 11: MemoryError, 12: ToolError,
}


def _text(raw):
    return raw.decode("utf-8", "replace") if raw is not None else ""


def _check(status):
    if status == OK:
        return
    message = _text(_native.library().swardsmith_last_error())
    error = _ERRORS.get(status, SwardsmithError)
    if error is MemoryError:
        raise MemoryError(message)
    raise error(status, message)


def _encode(text):
    return text.encode("utf-8") if isinstance(text, str) else bytes(text)


def _flat(values, kind, width=1, what="values"):
    """A ctypes array of the values, flattened one level when width > 1."""
    if width > 1:
        flat = []
        for item in values:
            item = list(item)
            if len(item) != width:
                raise ArgumentError(2, "each of the %s needs %d numbers, not %d" % (what, width, len(item)))
            flat.extend(item)
        values = flat
    values = list(values)
    return (kind * len(values))(*values)


Control = namedtuple("Control", "id name kind group has_value hidden range default choices")
Control.__doc__ = """One control of the tool's panel. range is (minimum, maximum, step) or
None; choices the pop-up's entries; kind the control class ("integer",
"distance", "percent", "angle", "float", "iBoolean", "iPopChoice", "vButton",
"dThumbnail")."""
Group = namedtuple("Group", "label members tab")
Rule = namedtuple("Rule", "controller message targets")


class Mesh:
    """One layer the library holds: points, polygons, their selection and
    surfaces, and per-point maps."""

    def __init__(self, handle=None, owned=True):
        lib = _native.library()
        self._lib = lib
        self._owned = owned
        self._handle = handle if handle is not None else lib.swardsmith_mesh_new()
        if not self._handle:
            raise MemoryError("out of memory")

    @classmethod
    def from_arrays(cls, points, polygons=None, corner_counts=None, corners=None, selected=None,
                    surfaces=None, weight_maps=None):
        """points: (x, y, z) triples or a flat list of 3 * n numbers; polygons:
        sequences of point indices, or corner_counts with the flat corners.
        selected: one flag per polygon; surfaces: a name (or None) per polygon;
        weight_maps: {name: one weight per point, None where a point has none}."""
        mesh = cls()
        try:
            mesh._fill(points, polygons, corner_counts, corners, selected, surfaces, weight_maps)
        except BaseException:
            mesh.close()
            raise
        return mesh

    def _fill(self, points, polygons, corner_counts, corners, selected, surfaces, weight_maps):
        points = list(points)
        if points and not isinstance(points[0], numbers.Real):
            point_array = _flat(points, ctypes.c_double, 3, "points")
        else:
            if len(points) % 3:
                raise ArgumentError(2, "a flat point list needs 3 numbers per point")
            point_array = _flat(points, ctypes.c_double)
        if polygons is not None:
            polygons = [list(polygon) for polygon in polygons]
            corner_counts = [len(polygon) for polygon in polygons]
            corners = [index for polygon in polygons for index in polygon]
        elif corner_counts is None or corners is None:
            raise ArgumentError(2, "give polygons, or corner_counts with corners")
        counts = _flat(corner_counts, ctypes.c_uint32)
        corner_array = _flat(corners, ctypes.c_uint32)
        _check(self._lib.swardsmith_mesh_set_geometry(
            self._handle, point_array, len(point_array) // 3, counts, len(counts), corner_array,
            len(corner_array)))
        polygon_count = len(counts)
        if selected is not None:
            flags = [1 if flag else 0 for flag in selected]
            if len(flags) != polygon_count:
                raise ArgumentError(2, "selected has %d flags for %d polygons" % (len(flags), polygon_count))
            _check(self._lib.swardsmith_mesh_set_selection(self._handle, _flat(flags, ctypes.c_uint8)))
        if surfaces is not None:
            surfaces = list(surfaces)
            if len(surfaces) != polygon_count:
                raise ArgumentError(2, "surfaces has %d names for %d polygons" % (len(surfaces), polygon_count))
            names = []
            indices = []
            for name in surfaces:
                if name is None:
                    indices.append(-1)
                    continue
                if name not in names:
                    names.append(name)
                indices.append(names.index(name))
            name_array = (ctypes.c_char_p * max(len(names), 1))(*[_encode(n) for n in names])
            _check(self._lib.swardsmith_mesh_set_surfaces(
                self._handle, _flat(indices, ctypes.c_int32), name_array, len(names)))
        for name, weights in (weight_maps or {}).items():
            self.add_weight_map(name, weights)

    def add_weight_map(self, name, weights):
        weights = list(weights)
        if len(weights) != self.point_count:
            raise ArgumentError(2, "weight map %r has %d values for %d points" % (name, len(weights), self.point_count))
        present = _flat([0 if w is None else 1 for w in weights], ctypes.c_uint8)
        values = _flat([0.0 if w is None else float(w) for w in weights], ctypes.c_float)
        _check(self._lib.swardsmith_mesh_add_weight_map(self._handle, _encode(name), values, present))

    def write(self, path):
        """Writes the mesh by the file's extension (.lwo, .obj, .gltf, .glb)."""
        _check(self._lib.swardsmith_mesh_write(self._handle, _encode(str(path))))

    def close(self):
        if self._handle and self._owned:
            self._lib.swardsmith_mesh_free(self._handle)
        self._handle = None

    def __del__(self):
        try:
            self.close()
        except Exception:
            pass

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # ---- reading
    @property
    def point_count(self):
        return self._lib.swardsmith_mesh_point_count(self._handle)

    @property
    def polygon_count(self):
        return self._lib.swardsmith_mesh_polygon_count(self._handle)

    def point_array(self):
        """array('d'): x, y, z of every point, one after another."""
        values = (ctypes.c_double * (3 * self.point_count))()
        if self.point_count:
            _check(self._lib.swardsmith_mesh_get_points(self._handle, values))
        return array.array("d", values)

    def polygon_arrays(self):
        """(corner counts, corners) as two array('I')."""
        counts = (ctypes.c_uint32 * self.polygon_count)()
        corners = (ctypes.c_uint32 * self._lib.swardsmith_mesh_corner_total(self._handle))()
        if self.polygon_count:
            _check(self._lib.swardsmith_mesh_get_polygons(self._handle, counts, corners))
        return array.array("I", counts), array.array("I", corners)

    @property
    def points(self):
        flat = self.point_array()
        return [tuple(flat[i:i + 3]) for i in range(0, len(flat), 3)]

    @property
    def polygons(self):
        counts, corners = self.polygon_arrays()
        polygons = []
        at = 0
        for count in counts:
            polygons.append(tuple(corners[at:at + count]))
            at += count
        return polygons

    @property
    def surfaces(self):
        """The surface name of every polygon (None for none)."""
        indices = (ctypes.c_int32 * self.polygon_count)()
        if self.polygon_count:
            _check(self._lib.swardsmith_mesh_get_surfaces(self._handle, indices))
        names = [_text(self._lib.swardsmith_mesh_surface_name(self._handle, i))
                 for i in range(self._lib.swardsmith_mesh_surface_name_count(self._handle))]
        return [names[i] if i >= 0 else None for i in indices]

    @property
    def selected(self):
        flags = (ctypes.c_uint8 * self.polygon_count)()
        if self.polygon_count:
            _check(self._lib.swardsmith_mesh_get_selection(self._handle, flags))
        return [bool(flag) for flag in flags]

    def maps(self):
        """[(type, name, dimension)] of the per-point maps."""
        found = []
        for i in range(self._lib.swardsmith_mesh_map_count(self._handle)):
            kind = ctypes.create_string_buffer(5)
            name = ctypes.c_char_p()
            dimension = ctypes.c_int()
            _check(self._lib.swardsmith_mesh_map_info(self._handle, i, kind, ctypes.byref(name),
                                                      ctypes.byref(dimension)))
            found.append((_text(kind.value), _text(name.value), dimension.value))
        return found

    def _dimension(self, kind, name):
        for found_kind, found_name, dimension in self.maps():
            if found_kind == kind and found_name == name:
                return dimension
        raise UnknownWeightMapError(7, "the mesh has no %s map %r" % (kind, name))

    def point_map(self, kind, name):
        """array('f') of dimension values per point (0 where a point has none)."""
        dimension = self._dimension(kind, name)
        values = (ctypes.c_float * (dimension * self.point_count))()
        _check(self._lib.swardsmith_mesh_get_point_map(self._handle, _encode(kind), _encode(name),
                                                        values, None))
        return array.array("f", values)

    def corner_map(self, kind, name):
        """array('f') of dimension values per polygon corner, seams included."""
        dimension = self._dimension(kind, name)
        total = self._lib.swardsmith_mesh_corner_total(self._handle)
        values = (ctypes.c_float * (dimension * total))()
        _check(self._lib.swardsmith_mesh_get_corner_map(self._handle, _encode(kind), _encode(name),
                                                         values, None))
        return array.array("f", values)


def read_mesh(path):
    """The first layer of a scene file, read as the command line reads it."""
    lib = _native.library()
    handle = ctypes.c_void_p()
    _check(lib.swardsmith_mesh_read(_encode(str(path)), ctypes.byref(handle)))
    return Mesh(handle.value)


class Result:
    """The grass of one grow, copied out of the library: plain arrays that
    stay valid whatever the session does next."""

    UV_MAP = "grass"
    WEIGHT_MAP = "SW_thick"

    def __init__(self, mesh, blades, cancelled, chosen_seed=0):
        self.blades = blades
        self.cancelled = cancelled
        # The seed drawn for "Random seed" 0, which grows this layout again; 0
        # when the settings held a seed.
        self.chosen_seed = chosen_seed
        self.point_array = mesh.point_array()
        self.corner_counts, self.corners = mesh.polygon_arrays()
        self.surfaces = mesh.surfaces
        self._maps = {(kind, name): (dimension, mesh.point_map(kind, name), mesh.corner_map(kind, name))
                      for kind, name, dimension in mesh.maps()}

    @property
    def point_count(self):
        return len(self.point_array) // 3

    @property
    def polygon_count(self):
        return len(self.corner_counts)

    @property
    def points(self):
        flat = self.point_array
        return [tuple(flat[i:i + 3]) for i in range(0, len(flat), 3)]

    @property
    def polygons(self):
        polygons = []
        at = 0
        for count in self.corner_counts:
            polygons.append(tuple(self.corners[at:at + count]))
            at += count
        return polygons

    def maps(self):
        return [(kind, name, entry[0]) for (kind, name), entry in self._maps.items()]

    def _map(self, kind, name):
        try:
            return self._maps[(kind, name)]
        except KeyError:
            if self.point_count == 0 and (kind, name) in (("TXUV", self.UV_MAP),
                                                           ("WGHT", self.WEIGHT_MAP)):
                # Grass of no blades (a grow cancelled before the first) has
                # its own two maps, empty.
                return (2 if kind == "TXUV" else 1, array.array("f"), array.array("f"))
            raise UnknownWeightMapError(7, "the grass has no %s map %r" % (kind, name)) from None

    def point_map(self, kind, name):
        """array('f') of dimension values per point."""
        return self._map(kind, name)[1]

    def corner_map(self, kind, name):
        """array('f') of dimension values per polygon corner, seams included."""
        return self._map(kind, name)[2]

    @property
    def uv(self):
        """(u, v) of every polygon corner, in corner order."""
        flat = self.corner_map("TXUV", self.UV_MAP)
        return [(flat[i], flat[i + 1]) for i in range(0, len(flat), 2)]

    @property
    def weights(self):
        """The root-to-tip weight of every point."""
        return list(self.point_map("WGHT", self.WEIGHT_MAP))


class Session:
    """The module loaded with its tool running on a scene; one at a time.

    Use as a context manager, or call close()."""

    def __init__(self, module=None, shelf=None):
        self._lib = _native.library()
        handle = ctypes.c_void_p()
        _check(self._lib.swardsmith_open(_encode(module) if module else None, ctypes.byref(handle)))
        self._handle = handle.value
        if shelf is not None:
            self.shelf = shelf

    def close(self):
        if self._handle:
            self._lib.swardsmith_close(self._handle)
            self._handle = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __del__(self):
        try:
            self.close()
        except Exception:
            pass

    def _live(self):
        if not self._handle:
            raise ArgumentError(2, "the session is closed")
        return self._handle

    def set_scene(self, ground, template=None):
        """ground and template are Mesh objects (template: the blade's cross-section)."""
        _check(self._lib.swardsmith_set_scene(self._live(), ground._handle,
                                              template._handle if template is not None else None))

    @property
    def shelf(self):
        return _text(self._lib.swardsmith_shelf_directory(self._live()))

    @shelf.setter
    def shelf(self, directory):
        _check(self._lib.swardsmith_set_shelf(self._live(), _encode(str(directory))))

    # ---- the panel
    @property
    def title(self):
        return _text(self._lib.swardsmith_panel_title(self._live()))

    def controls(self):
        handle = self._live()
        found = []
        for i in range(self._lib.swardsmith_control_count(handle)):
            info = _native.Control()
            _check(self._lib.swardsmith_control_info(handle, i, ctypes.byref(info)))
            choices = tuple(_text(self._lib.swardsmith_control_choice(handle, i, c))
                            for c in range(info.choice_count))
            found.append(Control(
                info.id, _text(info.name), _text(info.kind), _text(info.group), bool(info.has_value),
                bool(info.hidden), (info.minimum, info.maximum, info.step) if info.has_range else None,
                info.default_value, choices))
        return found

    def groups(self):
        handle = self._live()
        found = []
        for i in range(self._lib.swardsmith_group_count(handle)):
            label = ctypes.c_char_p()
            count = ctypes.c_size_t()
            tab = ctypes.c_int()
            _check(self._lib.swardsmith_group_info(handle, i, ctypes.byref(label), ctypes.byref(count),
                                                   ctypes.byref(tab)))
            members = tuple(self._lib.swardsmith_group_member(handle, i, m) for m in range(count.value))
            found.append(Group(_text(label.value), members, bool(tab.value)))
        return found

    def rules(self):
        """Enable rules: targets (control ids; a group's id stands for its
        members) are enabled while the controller's value is non-zero."""
        handle = self._live()
        found = []
        for i in range(self._lib.swardsmith_rule_count(handle)):
            controller = ctypes.c_uint32()
            message = ctypes.c_char_p()
            count = ctypes.c_size_t()
            _check(self._lib.swardsmith_rule_info(handle, i, ctypes.byref(controller),
                                                  ctypes.byref(message), ctypes.byref(count)))
            targets = tuple(self._lib.swardsmith_rule_target(handle, i, t) for t in range(count.value))
            found.append(Rule(controller.value, _text(message.value), targets))
        return found

    def enabled(self, name):
        """(enabled, the disabling rule's message or "")."""
        flag = ctypes.c_int()
        message = ctypes.c_char_p()
        _check(self._lib.swardsmith_control_enabled(self._live(), _encode(name), ctypes.byref(flag),
                                                    ctypes.byref(message)))
        return bool(flag.value), _text(message.value)

    def get(self, name):
        value = ctypes.c_double()
        _check(self._lib.swardsmith_get_value(self._live(), _encode(name), ctypes.byref(value)))
        return value.value

    def set(self, name, value):
        """A number (bools are 0 and 1), or a pop-up entry's label."""
        if isinstance(value, str):
            _check(self._lib.swardsmith_set_choice(self._live(), _encode(name), _encode(value)))
        else:
            _check(self._lib.swardsmith_set_value(self._live(), _encode(name), float(value)))

    def apply(self, settings):
        for name, value in (settings or {}).items():
            self.set(name, value)

    # ---- growing
    def grow(self, progress=None):
        """Makes the grass; progress(title, done, total) may return True to
        cancel, which raises CancelledError carrying the blades made."""
        failure = []

        def report(_user, title, done, total):
            if progress is None:
                return 0
            try:
                return 1 if progress(_text(title), done, total) else 0
            except BaseException as error:  # raised again once the tool has stopped
                failure.append(error)
                return 1

        callback = _native.PROGRESS(report)
        status = self._lib.swardsmith_grow(self._live(), callback, None)
        if failure:
            raise failure[0]
        if status not in (OK, CANCELLED):
            _check(status)
        blades = self._lib.swardsmith_result_blades(self._handle)
        result = Result(Mesh(self._lib.swardsmith_result(self._handle), owned=False), blades,
                        status == CANCELLED, self._lib.swardsmith_result_chosen_seed(self._handle))
        if status == CANCELLED:
            raise CancelledError(status, _text(self._lib.swardsmith_last_error()), result)
        return result

    def preview(self):
        """array('f') of the preview's line segments, six floats each."""
        count = ctypes.c_size_t()
        _check(self._lib.swardsmith_preview(self._live(), ctypes.byref(count)))
        lines = (ctypes.c_float * (6 * count.value))()
        if count.value:
            _check(self._lib.swardsmith_preview_lines(self._handle, lines))
        return array.array("f", lines)

    # ---- presets
    def presets(self):
        count = ctypes.c_size_t()
        _check(self._lib.swardsmith_preset_list(self._live(), ctypes.byref(count)))
        return [_text(self._lib.swardsmith_preset_name(self._handle, i)) for i in range(count.value)]

    def save_preset(self, name, replace=False):
        _check(self._lib.swardsmith_preset_save(self._live(), _encode(name), 1 if replace else 0))

    def apply_preset(self, name_or_file):
        _check(self._lib.swardsmith_preset_apply(self._live(), _encode(str(name_or_file))))

    def delete_preset(self, name):
        _check(self._lib.swardsmith_preset_delete(self._live(), _encode(name)))

    def preset_picture(self, name):
        """The path of the preset's 128 x 128 PNG."""
        return _text(self._lib.swardsmith_preset_picture(self._live(), _encode(name)))


def grow(points, polygons, selected=None, surfaces=None, weight_maps=None, settings=None,
         template=None, progress=None, module=None, shelf=None, preset=None):
    """Grows grass on the selected polygons and returns it as a Result.

    points: (x, y, z) with +Y up; polygons: point-index sequences; selected:
    a flag per polygon (default: all); surfaces: a name per polygon;
    weight_maps: {name: a weight per point}; settings: {panel label: value},
    applied after the preset (a shelf name or a .preset file); template: a
    Mesh holding the blade's cross-section; progress(title, done, total)
    returning True cancels (CancelledError carries the blades made)."""
    with Mesh.from_arrays(points, polygons, selected=selected, surfaces=surfaces,
                          weight_maps=weight_maps) as ground:
        with Session(module=module, shelf=shelf) as session:
            session.set_scene(ground, template)
            if preset:
                session.apply_preset(preset)
            session.apply(settings)
            return session.grow(progress)
