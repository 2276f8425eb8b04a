#!/usr/bin/env python3
"""Opening and saving a long document beside python-docx, each side in a fresh process: our
Document.open_path and save_path, beside python-docx's Document(path).save(...) on the same file.
The document is the long one of open_read (about 100,000 paragraphs with formatted runs, a table
every 100 paragraphs, a section break now and then). Prints both times (open and save inside the
process), the ratio, and our peak resident set."""
import argparse
import os
import tempfile

import _fresh_process as fresh_process
from open_read import build_package

SAVE = r"""
import json, sys, time
kind, path, out = sys.argv[1], sys.argv[2], sys.argv[3]
limits = RAISED_LIMITS
if kind == "ours":
    import _quillmere_docx as qd
    start = time.perf_counter()
    doc = qd.Document.open_path(path, limits=limits)
    opened = time.perf_counter()
    doc.save_path(out)
else:
    import docx
    start = time.perf_counter()
    doc = docx.Document(path)
    opened = time.perf_counter()
    doc.save(out)
saved = time.perf_counter()
print(json.dumps({"open_seconds": opened - start, "save_seconds": saved - opened,
                  "seconds": saved - start, "peak_kib": peak_kib(), "bytes": __import__("os").path.getsize(out)}))
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--paragraphs", type=int, default=100_000)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "long.docx")
        build_package(path, args.paragraphs)
        ours = fresh_process.run(SAVE, "ours", path, os.path.join(tmp, "ours.docx"))
        peer = fresh_process.run(SAVE, "peer", path, os.path.join(tmp, "peer.docx"))
    print(f"save_document: open and save of {args.paragraphs} paragraphs ({os.path.basename(path)}), "
          "seconds inside the process (open + save)")
    print(f"  ours {ours['seconds']:.3f} ({ours['open_seconds']:.3f} + {ours['save_seconds']:.3f}), "
          f"peak {ours['peak_kib'] / 1024:.0f} MiB, {ours['bytes']} bytes")
    print(f"  python-docx {peer['seconds']:.3f} ({peer['open_seconds']:.3f} + {peer['save_seconds']:.3f}), "
          f"peak {peer['peak_kib'] / 1024:.0f} MiB, {peer['bytes']} bytes")
    print(f"  ratio {peer['seconds'] / ours['seconds']:.1f}x")


if __name__ == "__main__":
    main()
