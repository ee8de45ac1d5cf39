"""ctypes declarations of libswardsmith (include/swardsmith/api.h)."""

import ctypes
import os

c_double_p = ctypes.POINTER(ctypes.c_double)
c_float_p = ctypes.POINTER(ctypes.c_float)
c_uint32_p = ctypes.POINTER(ctypes.c_uint32)
c_int32_p = ctypes.POINTER(ctypes.c_int32)
c_uint8_p = ctypes.POINTER(ctypes.c_uint8)
c_size_p = ctypes.POINTER(ctypes.c_size_t)

LIBRARY_FILE = "libswardsmith.so"
API_VERSION = 1

PROGRESS = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_char_p,
                            ctypes.c_uint64, ctypes.c_uint64)


class Control(ctypes.Structure):
    _fields_ = [
        ("id", ctypes.c_uint32),
        ("name", ctypes.c_char_p),
        ("kind", ctypes.c_char_p),
        ("group", ctypes.c_char_p),
        ("has_value", ctypes.c_int),
        ("hidden", ctypes.c_int),
        ("has_range", ctypes.c_int),
        ("minimum", ctypes.c_double),
        ("maximum", ctypes.c_double),
        ("step", ctypes.c_double),
        ("default_value", ctypes.c_double),
        ("choice_count", ctypes.c_size_t),
    ]


_SIGNATURES = {
    "swardsmith_api_version": (ctypes.c_int, []),
    "swardsmith_last_error": (ctypes.c_char_p, []),
    "swardsmith_status_text": (ctypes.c_char_p, [ctypes.c_int]),
    "swardsmith_mesh_new": (ctypes.c_void_p, []),
    "swardsmith_mesh_free": (None, [ctypes.c_void_p]),
    "swardsmith_mesh_set_geometry": (ctypes.c_int, [ctypes.c_void_p, c_double_p, ctypes.c_size_t,
                                                    c_uint32_p, ctypes.c_size_t, c_uint32_p,
                                                    ctypes.c_size_t]),
    "swardsmith_mesh_set_selection": (ctypes.c_int, [ctypes.c_void_p, c_uint8_p]),
    "swardsmith_mesh_set_surfaces": (ctypes.c_int, [ctypes.c_void_p, c_int32_p,
                                                    ctypes.POINTER(ctypes.c_char_p), ctypes.c_size_t]),
    "swardsmith_mesh_add_weight_map": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_char_p, c_float_p,
                                                      c_uint8_p]),
    "swardsmith_mesh_read": (ctypes.c_int, [ctypes.c_char_p, ctypes.POINTER(ctypes.c_void_p)]),
    "swardsmith_mesh_write": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_char_p]),
    "swardsmith_mesh_point_count": (ctypes.c_size_t, [ctypes.c_void_p]),
    "swardsmith_mesh_polygon_count": (ctypes.c_size_t, [ctypes.c_void_p]),
    "swardsmith_mesh_corner_total": (ctypes.c_size_t, [ctypes.c_void_p]),
    "swardsmith_mesh_get_points": (ctypes.c_int, [ctypes.c_void_p, c_double_p]),
    "swardsmith_mesh_get_polygons": (ctypes.c_int, [ctypes.c_void_p, c_uint32_p, c_uint32_p]),
    "swardsmith_mesh_get_surfaces": (ctypes.c_int, [ctypes.c_void_p, c_int32_p]),
    "swardsmith_mesh_get_selection": (ctypes.c_int, [ctypes.c_void_p, c_uint8_p]),
    "swardsmith_mesh_surface_name_count": (ctypes.c_size_t, [ctypes.c_void_p]),
    "swardsmith_mesh_surface_name": (ctypes.c_char_p, [ctypes.c_void_p, ctypes.c_size_t]),
    "swardsmith_mesh_map_count": (ctypes.c_size_t, [ctypes.c_void_p]),
    "swardsmith_mesh_map_info": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_char_p,
                                                ctypes.POINTER(ctypes.c_char_p),
                                                ctypes.POINTER(ctypes.c_int)]),
    "swardsmith_mesh_get_point_map": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_char_p,
                                                     ctypes.c_char_p, c_float_p, c_uint8_p]),
    "swardsmith_mesh_get_corner_map": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_char_p,
                                                      ctypes.c_char_p, c_float_p, c_uint8_p]),
    "swardsmith_open": (ctypes.c_int, [ctypes.c_char_p, ctypes.POINTER(ctypes.c_void_p)]),
    "swardsmith_close": (None, [ctypes.c_void_p]),
    "swardsmith_set_scene": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p]),
    "swardsmith_set_shelf": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_char_p]),
    "swardsmith_shelf_directory": (ctypes.c_char_p, [ctypes.c_void_p]),
    "swardsmith_panel_title": (ctypes.c_char_p, [ctypes.c_void_p]),
    "swardsmith_control_count": (ctypes.c_size_t, [ctypes.c_void_p]),
    "swardsmith_control_info": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_size_t,
                                               ctypes.POINTER(Control)]),
    "swardsmith_control_choice": (ctypes.c_char_p, [ctypes.c_void_p, ctypes.c_size_t,
                                                    ctypes.c_size_t]),
    "swardsmith_group_count": (ctypes.c_size_t, [ctypes.c_void_p]),
    "swardsmith_group_info": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_size_t,
                                             ctypes.POINTER(ctypes.c_char_p), c_size_p,
                                             ctypes.POINTER(ctypes.c_int)]),
    "swardsmith_group_member": (ctypes.c_uint32, [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_size_t]),
    "swardsmith_rule_count": (ctypes.c_size_t, [ctypes.c_void_p]),
    "swardsmith_rule_info": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_size_t, c_uint32_p,
                                            ctypes.POINTER(ctypes.c_char_p), c_size_p]),
    "swardsmith_rule_target": (ctypes.c_uint32, [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_size_t]),
    "swardsmith_control_enabled": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_char_p,
                                                  ctypes.POINTER(ctypes.c_int),
                                                  ctypes.POINTER(ctypes.c_char_p)]),
    "swardsmith_get_value": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_char_p, c_double_p]),
    "swardsmith_set_value": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_double]),
    "swardsmith_set_choice": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p]),
    "swardsmith_grow": (ctypes.c_int, [ctypes.c_void_p, PROGRESS, ctypes.c_void_p]),
    "swardsmith_result": (ctypes.c_void_p, [ctypes.c_void_p]),
    "swardsmith_result_blades": (ctypes.c_uint64, [ctypes.c_void_p]),
    "swardsmith_result_chosen_seed": (ctypes.c_int32, [ctypes.c_void_p]),
    "swardsmith_preview": (ctypes.c_int, [ctypes.c_void_p, c_size_p]),
    "swardsmith_preview_lines": (ctypes.c_int, [ctypes.c_void_p, c_float_p]),
    "swardsmith_preset_list": (ctypes.c_int, [ctypes.c_void_p, c_size_p]),
    "swardsmith_preset_name": (ctypes.c_char_p, [ctypes.c_void_p, ctypes.c_size_t]),
    "swardsmith_preset_save": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]),
    "swardsmith_preset_apply": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_char_p]),
    "swardsmith_preset_delete": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_char_p]),
    "swardsmith_preset_picture": (ctypes.c_char_p, [ctypes.c_void_p, ctypes.c_char_p]),
}


def _candidates():
    """Where libswardsmith is looked for: $SWARDSMITH_LIBRARY, beside this
    package (an installed add-on), then the build tree of a checkout."""
    named = os.environ.get("SWARDSMITH_LIBRARY")
    if named:
        return [named]
    here = os.path.dirname(os.path.abspath(__file__))
    checkout = os.path.dirname(os.path.dirname(here))
    build = os.environ.get("BUILD_DIR", os.path.join(checkout, "build"))
    return [os.path.join(here, LIBRARY_FILE), os.path.join(build, "bin", LIBRARY_FILE)]


_library = None


def library():
    """The loaded library with its functions declared; OSError naming every
    place looked at when it is nowhere."""
    global _library
    if _library is not None:
        return _library
    tried = []
    for path in _candidates():
        if not os.path.exists(path):
            tried.append(path + " (missing)")
            continue
        try:
            loaded = ctypes.CDLL(path)
        except OSError as error:
            tried.append("%s (%s)" % (path, error))
            continue
        for name, (result, arguments) in _SIGNATURES.items():
            function = getattr(loaded, name)
            function.restype = result
            function.argtypes = arguments
        version = loaded.swardsmith_api_version()
        if version != API_VERSION:
            raise OSError("%s has API version %d; this package needs %d" % (path, version, API_VERSION))
        _library = loaded
        return loaded
    raise OSError("libswardsmith not found; looked at " + ", ".join(tried) +
                  " (set SWARDSMITH_LIBRARY to its path)")
