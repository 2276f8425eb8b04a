"""Every package the Python tests open, kept as they open it, so that checks which must hold for
any document (the export milestone's) run over all of them rather than over a list that falls
behind as tests are added.

`Document.open` is wrapped for the session by conftest.py: the wrapper only remembers the bytes
and the limits, then calls the module's own method, so every test sees the module's results and
exceptions unchanged. Tests marked `runs_last` are moved behind every other test, so they see
what the whole session opened; run alone, they see only the packages their own module opens.

A session spread over processes (pytest-xdist) cannot hand its packages to a test of the same
session, so `make test` runs in two: the other tests first, each process leaving what it opened
in the folder QMD_SESSION_PACKAGES names, then the `runs_last` tests, which read that folder
besides what they open themselves. Those tests take a `shard` and sweep one SHARDS-th of the
packages each, so that they too are spread over the processes.
"""
import base64
import functools
import hashlib
import json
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


SHARDS = 16


def _session_folder():
    return os.environ.get("QMD_SESSION_PACKAGES")


def write_session_packages():
    """Leaves what this process opened in the session folder, one file a package, for the
    `runs_last` tests of a later run to read."""
    folder = _session_folder()
    if not folder:
        return
    os.makedirs(folder, exist_ok=True)
    for key, (data, limits, test) in _opened.items():
        path = os.path.join(folder, key + ".json")
        if os.path.exists(path):
            continue
        # Written aside and renamed: another process may be leaving the same package.
        aside = f"{path}.{os.getpid()}"
        with open(aside, "w") as f:
            json.dump({"data": base64.b64encode(data).decode(), "limits": limits, "test": test}, f)
        os.replace(aside, path)


_left_earlier = None  # what earlier processes left in the session folder, read once


def _recorded():
    global _left_earlier
    if _left_earlier is None:
        _left_earlier = {}
        folder = _session_folder()
        if folder and os.path.isdir(folder):
            for name in sorted(os.listdir(folder)):
                if name.endswith(".json"):
                    with open(os.path.join(folder, name)) as f:
                        entry = json.load(f)
                    _left_earlier[name[:-5]] = (base64.b64decode(entry["data"]), entry["limits"], entry["test"])
    recorded = dict(_left_earlier)
    recorded.update((key, value) for key, value in _opened.items() if key not in recorded)
    return list(recorded.values())


def recorded_count():
    return len(_recorded())


def opened_packages(shard=None, largest=None):
    """(where, document, bytes, limits) for each recorded package that opens, in the order they
    were first opened (those of earlier processes first in the order of their digests); `where`
    names the test that opened it. With `shard`, every SHARDS-th of them from that one; with
    `largest`, only the packages of at most that many bytes, the others not even opened (a sweep
    that passes over the long generated documents need not pay for their open)."""
    found = []
    recorded = _recorded()
    for data, limits, test in recorded if shard is None else recorded[shard::SHARDS]:
        if largest is not None and len(data) > largest:
            continue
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
