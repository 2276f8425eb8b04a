"""Runs one side of a comparison in a fresh interpreter, so that neither side's imports, caches
or peak memory count against the other.

The peak is the child's own high-water mark (VmHWM in /proc/self/status): the child is a new
program image, so it starts from nothing, whereas getrusage's ru_maxrss carries the peak of the
parent that forked it (a benchmark that has just built a large document in memory)."""
import ast
import json
import subprocess
import sys
import time

# Prepended to every child script: `peak_kib()` gives the process's peak resident set so far,
# `malloc_in_use()` the bytes handed out and not had back (what the engine's records hold;
# Python's small objects live apart and barely count): the C library's malloc, plus the blocks of
# this thread's mimalloc heap where the module routes its C++ allocations there; and
# `RAISED_LIMITS` the open limits that let documents past the default size open.
PEAK = r"""
RAISED_LIMITS = {"max_" + name: 1 << 40 for name in (
    "xml_bytes", "xml_events", "xml_text_bytes", "relationships", "leaf_values", "blocks",
    "paragraphs", "tables", "table_rows", "table_cells")}

def peak_kib():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    import resource
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss

def malloc_in_use():
    import ctypes
    libc = ctypes.CDLL(None)
    try:
        info, field = libc.mallinfo2, ctypes.c_size_t
    except AttributeError:
        info, field = libc.mallinfo, ctypes.c_int
    class MallInfo(ctypes.Structure):
        _fields_ = [(name, field) for name in ("arena", "ordblks", "smblks", "hblks", "hblkhd",
                                               "usmblks", "fsmblks", "uordblks", "fordblks",
                                               "keepcost")]
    info.restype = MallInfo
    m = info()
    return m.uordblks + m.hblkhd + mimalloc_in_use()

def mimalloc_in_use():
    import ctypes, os
    try:
        mi = ctypes.CDLL("libmimalloc.so.2", mode=os.RTLD_NOLOAD)
    except OSError:
        return 0
    total = [0]
    visitor_type = ctypes.CFUNCTYPE(ctypes.c_bool, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p,
                                    ctypes.c_size_t, ctypes.c_void_p)
    def visit(heap, area, block, block_size, arg):
        if block:
            total[0] += block_size
        return True
    mi.mi_heap_get_default.restype = ctypes.c_void_p
    mi.mi_heap_collect(ctypes.c_void_p(mi.mi_heap_get_default()), ctypes.c_bool(False))
    mi.mi_heap_visit_blocks(ctypes.c_void_p(mi.mi_heap_get_default()), ctypes.c_bool(True),
                            visitor_type(visit), None)
    return total[0]
"""


class TimedOut(Exception):
    """The child ran past its time and was stopped."""


def run(script, *args, timeout=None):
    """Runs `script` with `args` in a fresh interpreter; it prints one JSON object, or one Python
    literal (a child that times its whole process need not import the json module, which costs a
    third of the interpreter's own start), returned with "process_seconds" added: the wall time
    from the launch of the interpreter to its exit. With `timeout` (seconds, 0 or None for none) a
    child still running then is killed and TimedOut raised."""
    start = time.perf_counter()
    try:
        done = subprocess.run([sys.executable, "-c", PEAK + script, *map(str, args)],
                              capture_output=True, text=True, timeout=timeout or None)
    except subprocess.TimeoutExpired as e:
        raise TimedOut() from e
    if done.returncode != 0:
        sys.stderr.write(done.stderr)
        done.check_returncode()
    out = done.stdout
    elapsed = time.perf_counter() - start
    try:
        result = json.loads(out)
    except json.JSONDecodeError:
        result = ast.literal_eval(out.strip())
    result["process_seconds"] = elapsed
    return result


def best_of(runs, script, *args):
    """`run` `runs` times: the figures of the fastest whole process, with the highest peak of
    all of them (a peak does not get better by luck)."""
    results = [run(script, *args) for _ in range(max(1, runs))]
    best = min(results, key=lambda r: r["process_seconds"])
    best["peak_kib"] = max(r["peak_kib"] for r in results)
    return best


def measure(script, kind, path, runs):
    """Runs `script` with the arguments kind, path and runs; it prints one JSON object."""
    return run(script, kind, path, runs)
