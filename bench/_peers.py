"""The peers the export benchmarks print beside our figures: Debian's pandoc (docx to CommonMark,
or to its JSON AST) and mammoth from PyPI (docx to Markdown), each in a fresh process, timed
from its start to its exit with its peak resident memory.

pandoc is installed with apt-get for the benchmark only (as root, when it is missing); mammoth is
pinned in requirements-test.txt. A peer that is missing, or runs past its time, gives None."""
import os
import shutil
import subprocess

import _fresh_process as fresh_process

# Runs one program and reports its wall time and its peak: the wrapper's own interpreter start is
# left out, and the child is spawned (not forked from a large parent), so its high-water mark is
# its own.
PROGRAM = r"""
import json, resource, subprocess, sys, time
start = time.perf_counter()
subprocess.run(sys.argv[1:], check=True, stdout=subprocess.DEVNULL)
seconds = time.perf_counter() - start
print(json.dumps({"seconds": seconds, "peak_kib": resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss}))
"""

MAMMOTH = r"""
import sys, time
start = time.perf_counter()
import mammoth
with open(sys.argv[1], "rb") as f:
    result = mammoth.convert_to_markdown(f)
print({"seconds": time.perf_counter() - start, "peak_kib": peak_kib(), "bytes": len(result.value.encode())})
"""


def pandoc_program():
    """pandoc's path, installing Debian's package first when it is missing and we may."""
    found = shutil.which("pandoc")
    if found or os.environ.get("BENCH_NO_INSTALL") or not hasattr(os, "geteuid") or os.geteuid() != 0:
        return found
    if shutil.which("apt-get"):
        quiet = dict(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
        if subprocess.run(["apt-get", "install", "-y", "-qq", "--no-install-recommends", "pandoc"], env=env,
                          **quiet).returncode != 0:
            subprocess.run(["apt-get", "update", "-qq"], env=env, **quiet)
            subprocess.run(["apt-get", "install", "-y", "-qq", "--no-install-recommends", "pandoc"], env=env, **quiet)
    return shutil.which("pandoc")


def has_mammoth():
    try:
        import mammoth  # noqa: F401
    except ImportError:
        return False
    return True


def pandoc(program, path, out, target, timeout):
    """pandoc converting `path` to `target` ("commonmark" or "json") into `out`: seconds and
    peak, or None."""
    if program is None:
        return None
    try:
        return fresh_process.run(PROGRAM, program, "-f", "docx", "-t", target, "-o", out, path, timeout=timeout)
    except fresh_process.TimedOut:
        return None


def mammoth(path, timeout):
    """mammoth's convert_to_markdown of `path` (its import included): seconds and peak, or None."""
    if not has_mammoth():
        return None
    try:
        return fresh_process.run(MAMMOTH, path, timeout=timeout)
    except fresh_process.TimedOut:
        return None
