#!/usr/bin/env python3
"""Document.export_markdown beside pandoc's docx-to-CommonMark and mammoth's docx-to-Markdown on
the same generated documents in the same run, each side in a fresh process.

The documents are open_read's long document (formatted runs, a heading every 50 paragraphs, a
table every 100, a nested one every 1,000) at 10,000, 25,000, 50,000 and 100,000 paragraphs
(--sizes, or BENCH_PARAS for one size). Our side: Document.open_path, then export_markdown of the
body in the accepted view with max_blocks 1,000,000 and max_bytes 67,108,864. pandoc's side:
`pandoc -f docx -t commonmark` writing the Markdown to a file; mammoth's: convert_to_markdown.

Printed per size: whole-process wall times (interpreter or program start to exit; ours best of
the runs, the peers once), the ratios, the peaks; then ours inside the process: the open, the
export and its microseconds per body paragraph (flat across the sizes means linear; 25,000,
50,000 and 100,000 are 1x, 2x and 4x), the open's peak and the peak after the export.

pandoc is Debian's package, installed here with apt-get for this benchmark only (as root, when
it is missing); mammoth is pinned in requirements-test.txt. A missing peer's column is skipped."""
import argparse
import os
import tempfile

import _fresh_process as fresh_process
import _peers as peers
from open_read import build_package

EXPORT = r"""
import json, sys, time
path = sys.argv[1]
import _quillmere_docx as qd
start = time.perf_counter()
doc = qd.Document.open_path(path, limits=RAISED_LIMITS)
opened = time.perf_counter()
open_peak = peak_kib()
result = doc.export_markdown(revision_view="accepted", max_blocks=1000000, max_bytes=67108864)
done = time.perf_counter()
print(json.dumps({"open_seconds": opened - start, "export_seconds": done - opened, "peak_kib": peak_kib(),
                  "open_peak_kib": open_peak, "markdown_bytes": len(result["markdown"].encode()),
                  "truncated": result["truncated"]}))
"""

# Four threads export the one opened document at once; their results must equal one thread's.
THREADS = r"""
import sys, threading
path, count = sys.argv[1], int(sys.argv[2])
import _quillmere_docx as qd
doc = qd.Document.open_path(path, limits=RAISED_LIMITS)
open_peak = peak_kib()
results = [None] * count
def export(i):
    results[i] = doc.export_markdown(revision_view="accepted", max_blocks=1000000, max_bytes=67108864)
threads = [threading.Thread(target=export, args=(i,)) for i in range(count)]
for t in threads:
    t.start()
for t in threads:
    t.join()
peak = peak_kib()
alone = doc.export_markdown(revision_view="accepted", max_blocks=1000000, max_bytes=67108864)
print({"open_peak_kib": open_peak, "peak_kib": peak, "identical": all(r == alone for r in results)})
"""


def cell(figures, key="process_seconds"):
    return f"{figures[key]:>10.2f}{figures['peak_kib'] / 1024:>8.0f}" if figures else f"{'-':>10}{'-':>8}"


def ratio(peer, key, mine):
    return f"{peer[key] / mine['process_seconds']:>8.0f}x" if peer else f"{'-':>9}"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    default_sizes = os.environ.get("BENCH_PARAS") or "10000,25000,50000,100000"
    parser.add_argument("--sizes", default=default_sizes, help="paragraph counts, comma-separated")
    parser.add_argument("--runs", type=int, default=3, help="fresh processes of ours per size; the best counts")
    parser.add_argument("--peer-timeout", type=float, default=900, help="seconds a peer may take on one size")
    parser.add_argument("--threads-size", type=int, default=25000,
                        help="paragraphs of the document four threads export at once (0: none)")
    parser.add_argument("--no-peers", action="store_true", help="our figures alone")
    args = parser.parse_args()
    sizes = [int(s) for s in args.sizes.split(",")]
    pandoc = None if args.no_peers else peers.pandoc_program()
    rows = []
    with tempfile.TemporaryDirectory() as tmp:
        for n in sizes:
            path = os.path.join(tmp, f"long{n}.docx")
            build_package(path, n)
            mine = fresh_process.best_of(args.runs, EXPORT, path)
            theirs = peers.pandoc(pandoc, path, os.path.join(tmp, "pandoc.md"), "commonmark", args.peer_timeout)
            mam = None if args.no_peers else peers.mammoth(path, args.peer_timeout)
            os.unlink(path)
            rows.append((n, mine, theirs, mam))
        threads = None
        if args.threads_size:
            path = os.path.join(tmp, "threads.docx")
            build_package(path, args.threads_size)
            threads = (fresh_process.run(THREADS, path, 1), fresh_process.run(THREADS, path, 4))
    print("export_markdown: open_read's long document to Markdown, beside pandoc -f docx -t commonmark and "
          "mammoth.convert_to_markdown (whole process: seconds and peak MiB; ours best of "
          f"{args.runs}, peers once)")
    print(f"  {'paragraphs':>10}{'ours s':>10}{'MiB':>8}{'pandoc s':>10}{'MiB':>8}{'mammoth s':>10}{'MiB':>8}"
          f"{'/pandoc':>9}{'/mammoth':>9}")
    for n, mine, theirs, mam in rows:
        print(f"  {n:>10}{cell(mine)}{cell(theirs, 'seconds')}{cell(mam)}"
              f"{ratio(theirs, 'seconds', mine)}{ratio(mam, 'process_seconds', mine)}")
    print("  ours inside the process: open s, export s, export us per body paragraph, open's peak MiB, "
          "peak after the export MiB (and its ratio to the open's), Markdown MB")
    for n, mine, _, _ in rows:
        print(f"  {n:>10}{mine['open_seconds']:>9.3f}{mine['export_seconds']:>9.3f}"
              f"{mine['export_seconds'] * 1e6 / n:>8.1f} us{mine['open_peak_kib'] / 1024:>8.0f}"
              f"{mine['peak_kib'] / 1024:>8.0f} ({mine['peak_kib'] / mine['open_peak_kib']:.2f}x)"
              f"{mine['markdown_bytes'] / 1e6:>8.1f}{'  truncated' if mine['truncated'] else ''}")
    if threads:
        one, four = ((r["peak_kib"] - r["open_peak_kib"]) / 1024 for r in threads)
        print(f"  four threads exporting one opened {args.threads_size:,}-paragraph document at once: peak above the "
              f"open's {four:.0f} MiB beside one export's {one:.0f} MiB ({four / max(one, 1):.1f}x); results "
              f"{'identical' if threads[1]['identical'] else 'DIFFERENT'} to one thread's")


if __name__ == "__main__":
    main()
