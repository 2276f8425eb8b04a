#!/usr/bin/env python3
"""Counts how many distinct main document parts in a corpus open: runs a package-level fuzz
target (fuzz_package_parts, fuzz_document_views or fuzz_open_package) once over every input of
the corpus folder, with FUZZ_OPENED_MAIN_PARTS naming a file where the target writes the SHA-256
of each opened package and of its main part, and prints the inputs, those that opened and the distinct
main parts among them.

    fuzz/count_opening.py build/sanitize/fuzz/fuzz_package_parts <corpus folder>
"""
import os
import subprocess
import sys
import tempfile


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    target, corpus = sys.argv[1], sys.argv[2]
    inputs = sorted(e.path for e in os.scandir(corpus) if e.is_file())
    with tempfile.TemporaryDirectory() as work:
        log = os.path.join(work, "opened")
        open(log, "w").close()
        # Inputs named one by one run exactly once each.
        for start in range(0, len(inputs), 200):
            run = subprocess.run([target, "-rss_limit_mb=4096", "-timeout=60", *inputs[start:start + 200]],
                                 env={**os.environ, "FUZZ_OPENED_MAIN_PARTS": log},
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            if run.returncode != 0:
                sys.exit(f"{target} failed on the corpus:\n{run.stderr[-3000:]}")
        with open(log) as f:
            opened = dict(line.split() for line in f if line.strip())
    print(f"{corpus}: {len(inputs)} inputs, {len(opened)} opened, "
          f"{len(set(opened.values()))} distinct main parts open")


if __name__ == "__main__":
    main()
