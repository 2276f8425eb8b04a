"""Runs one side of a comparison in a fresh interpreter, so that neither side's imports, caches
or peak memory count against the other."""
import json
import subprocess
import sys


def measure(script, kind, path, runs):
    """Runs `script` with the arguments kind, path and runs; it prints one JSON object."""
    out = subprocess.run([sys.executable, "-c", script, kind, path, str(runs)],
                         check=True, capture_output=True, text=True).stdout
    return json.loads(out)
