"""The one library session the add-on keeps while it is enabled: the module
stays loaded, so the panel, the preview and "Make grass" share its tool."""

import os
import sys

try:
    from . import swardsmith  # the copy the install script puts beside the add-on
except ImportError:  # running from a checkout: the package in python/
    sys.path.append(os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(
        os.path.abspath(__file__)))), "python"))
    import swardsmith

_session = None
_problem = ""
growing = False  # a grow runs in its thread: the session is not to be touched


def session():
    """The open session, or None with problem() saying why."""
    global _session, _problem
    if _session is None and not _problem:
        try:
            _session = swardsmith.Session()
        except (OSError, swardsmith.SwardsmithError) as error:
            _problem = str(error)
    return _session


def problem():
    return _problem


def close():
    global _session, _problem
    if _session is not None:
        _session.close()
    _session = None
    _problem = ""
