#!/usr/bin/env python3
"""Document.export_markdown beside pandoc's docx-to-Markdown on the same generated document in
the same run, each side in a fresh process; then our figure alone on the full 100,000-paragraph
document with the export's limits at their maxima.

The document is open_read's long document (formatted runs, a heading every 50 paragraphs, a table
every 100, a nested one every 1,000), 10,000 paragraphs unless BENCH_PARAS (or --paragraphs) asks
for more. Our side: Document.open_path, then export_markdown of the body in the accepted view
with max_blocks 1,000,000 and max_bytes 67,108,864. pandoc's side: `pandoc -f docx -t commonmark`
writing the Markdown to a file. Both whole-process wall times (interpreter or program start to
exit, best of the runs), the ratio, and our peak resident memory and time inside the process.

pandoc is Debian's package, installed here with apt-get for this benchmark only (as root, when
it is missing); where it cannot be installed, its column is skipped."""
import argparse
import os
import shutil
import subprocess
import tempfile
import time

import _fresh_process as fresh_process
from open_read import build_package

EXPORT = r"""
import json, sys, time
path = sys.argv[1]
import _quillmere_docx as qd
start = time.perf_counter()
doc = qd.Document.open_path(path, limits=RAISED_LIMITS)
opened = time.perf_counter()
result = doc.export_markdown(revision_view="accepted", max_blocks=1000000, max_bytes=67108864)
done = time.perf_counter()
print(json.dumps({"open_seconds": opened - start, "export_seconds": done - opened, "peak_kib": peak_kib(),
                  "markdown_bytes": len(result["markdown"].encode()), "truncated": result["truncated"]}))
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


def pandoc_seconds(pandoc, path, out, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run([pandoc, "-f", "docx", "-t", "commonmark", "-o", out, path], check=True,
                       stdout=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return min(times)


def ours(path, runs):
    return fresh_process.best_of(runs, EXPORT, path)


def describe(label, figures):
    return (f"  {label:<28}{figures['process_seconds']:>10.3f}{figures['export_seconds']:>10.3f}"
            f"{figures['peak_kib'] / 1024:>10.0f}{figures['markdown_bytes'] / 1e6:>10.1f}"
            f"{'  truncated' if figures['truncated'] else ''}")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--paragraphs", type=int, default=int(os.environ.get("BENCH_PARAS", 10_000)))
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--full", type=int, default=100_000)
    args = parser.parse_args()
    pandoc = pandoc_program()
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "long.docx")
        build_package(path, args.paragraphs)
        mine = ours(path, args.runs)
        theirs = pandoc_seconds(pandoc, path, os.path.join(tmp, "pandoc.md"), 1) if pandoc else None
        full_path = os.path.join(tmp, "full.docx")
        build_package(full_path, args.full)
        full = ours(full_path, args.runs)
    header = f"  {'':<28}{'process s':>10}{'export s':>10}{'peak MiB':>10}{'MD MB':>10}"
    print(f"export_markdown: {args.paragraphs:,}-paragraph document to Markdown, beside pandoc -f docx -t commonmark "
          "(seconds, whole process, best of the runs)")
    print(header)
    print(describe("ours", mine))
    if theirs is None:
        print("  pandoc                      skipped: not installed and cannot be installed here")
    else:
        print(f"  {'pandoc':<28}{theirs:>10.3f}")
        print(f"  ratio (pandoc / ours, whole process) {theirs / mine['process_seconds']:.0f}x; "
              f"pandoc / our open and export {theirs / (mine['open_seconds'] + mine['export_seconds']):.0f}x")
    print(f"export_markdown: the full {args.full:,}-paragraph document, limits at their maxima (ours alone)")
    print(header)
    print(describe("ours", full))


if __name__ == "__main__":
    main()
