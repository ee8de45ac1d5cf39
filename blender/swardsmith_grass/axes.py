"""Blender is Z up, the module +Y up. The conversion is the one Blender's
own OBJ and glTF exporters make with their default axes (forward -Z, up Y),
so grass grown here equals what the command line grows on such an export.
Adding 0.0 keeps the zeros as the exporters write them (never -0.0)."""


def to_module(x, y, z):
    return (x + 0.0, z + 0.0, 0.0 - y)


def to_blender(x, y, z):
    return (x + 0.0, 0.0 - z, y + 0.0)


def points_to_module(flat):
    """Flat x, y, z Blender coordinates to flat module coordinates."""
    out = [0.0] * len(flat)
    out[0::3] = [v + 0.0 for v in flat[0::3]]
    out[1::3] = [v + 0.0 for v in flat[2::3]]
    out[2::3] = [0.0 - v for v in flat[1::3]]
    return out


def points_to_blender(flat):
    """Flat module coordinates to flat Blender coordinates."""
    out = [0.0] * len(flat)
    out[0::3] = [v + 0.0 for v in flat[0::3]]
    out[1::3] = [0.0 - v for v in flat[2::3]]
    out[2::3] = [v + 0.0 for v in flat[1::3]]
    return out
