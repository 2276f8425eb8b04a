"""Every package the Python tests open, kept as they open it, so that checks which must hold for
any document (the export milestone's) run over all of them rather than over a list that falls
behind as tests are added.

`Document.open` is wrapped for the session by conftest.py: the wrapper only remembers the bytes
and the limits, then calls the module's own method, so every test sees the module's results and
exceptions unchanged. Tests marked `runs_last` are moved behind every other test, so they see
what the whole session opened; run alone, they see only the packages their own module opens.
"""
import functools
import hashlib
import os

import _quillmere_docx as qd

# Looked up when recording starts, not at import: the fuzz seed generators import the test
# builders (and so conftest) with a stand-in for the module.
_module_open = None
_opened = {}  # digest of (bytes, limits) to (bytes, limits, the test that first opened them)


def _remember(data, limits):
    if type(data) is not bytes or not data.startswith(b"PK"):
        return
    if limits is not None:
        if type(limits) is not dict or not all(type(v) is int for v in limits.values()):
            return
        limits = dict(limits)
    key = hashlib.sha256(data + repr(sorted((limits or {}).items())).encode()).hexdigest()
    if key not in _opened:
        test = os.environ.get("PYTEST_CURRENT_TEST", "?").split(" ")[0]
        _opened[key] = (data, limits, test)


def start_recording():
    global _module_open
    if _module_open is not None:
        return
    _module_open = qd.Document.open

    @functools.wraps(_module_open)
    def open_and_remember(data, *args, **kwargs):
        _remember(data, kwargs.get("limits"))
        return _module_open(data, *args, **kwargs)

    qd.Document.open = staticmethod(open_and_remember)


def opened_packages():
    """(where, document, bytes, limits) for each recorded package that opens, in the order they
    were first opened; `where` names the test that opened it."""
    found = []
    for data, limits, test in list(_opened.values()):
        try:
            document = _module_open(data, limits=limits)
        except (qd.DocxError, ValueError, TypeError, OverflowError):
            continue
        found.append((test, document, data, limits))
    return found


def write_recorded(folder):
    """Writes every recorded package into `folder` (named by its digest), for the engine-side
    test of every document read to run over under the sanitizers."""
    os.makedirs(folder, exist_ok=True)
    for key, (data, _, _) in _opened.items():
        with open(os.path.join(folder, key[:16] + ".docx"), "wb") as f:
            f.write(data)


def move_last(items):
    """Puts the tests marked `runs_last` behind the others, keeping each group's order."""
    last = [item for item in items if item.get_closest_marker("runs_last")]
    if last:
        items[:] = [item for item in items if not item.get_closest_marker("runs_last")] + last


def register_marker(config):
    config.addinivalue_line("markers", "runs_last: needs every package the session opened")
