#!/usr/bin/env python3
"""Document.export_structured of open_read's long document (formatted runs, a table every 100
paragraphs, a section break every 20,000) at 1x, 2x and 4x of 25,000 paragraphs (--paragraphs),
with every story category and the limits at their maxima (max_blocks 1,000,000, max_bytes
67,108,864), beside python-docx building the same paragraphs, with their runs and formatting, as
dictionaries from the same file, pandoc converting it to its JSON AST (`pandoc -f docx -t json`)
and mammoth converting it to Markdown. Each side runs in a fresh process; all include the open.
Ours is also printed inside the process: the export to the dictionary alone, its microseconds per
body paragraph, the open's peak and the peak after the export.

Flat figures per paragraph mean linear. Already at 1x the export reaches max_bytes, near 90,000
blocks, and stops truncated (its result is never larger than the limit; the one pass is cut
where a pass keeping room for the truncation diagnostic would have stopped), so the walk's share stays the same at 2x and 4x while the
open, the seeding and the story's projection grow with the document; the time per block built is
printed too. Last, four threads export one opened document (--threads-size paragraphs) at once:
their peak above the open's beside one export's, and whether every result equals one thread's.
python-docx reads paragraphs, then tables (its walk of both in document order is
quadratic)."""
import argparse
import os
import tempfile

import _fresh_process as fresh_process
import _peers as peers
from open_read import build_package

STORIES = ["body", "headers", "footers", "footnotes", "endnotes", "comments"]

EXPORT = r"""
import json, sys, time
kind, path = sys.argv[1], sys.argv[2]
started = time.perf_counter()
if kind == "ours":
    import _quillmere_docx as qd
    doc = qd.Document.open_path(path, limits=RAISED_LIMITS)
    opened = time.perf_counter()
    open_peak = peak_kib()
    result = doc.export_structured(revision_view="accepted", stories=%(stories)r, max_blocks=1000000,
                                   max_bytes=67108864)
    exported = time.perf_counter()
    blocks = 0
    inlines = 0
    pending = [b for s in result["stories"] for b in s["blocks"]]
    while pending:
        b = pending.pop()
        blocks += 1
        inlines += len((b.get("paragraph") or {}).get("inlines", ()))
        for row in (b.get("table") or {}).get("rows", ()):
            for cell in row["cells"]:
                pending.extend(cell["blocks"])
        pending.extend(b.get("blocks") or ())
    truncated = result["truncated"]
else:
    import docx

    def run_dict(r):
        f = r.font
        return {"text": r.text, "bold": r.bold, "italic": r.italic, "underline": r.underline,
                "strike": f.strike, "subscript": f.subscript, "superscript": f.superscript,
                "hidden": f.hidden, "size": f.size, "name": f.name}

    # Paragraphs first, then tables: python-docx's walk of both in document order is one XPath
    # union over the body, whose cost grows with the square of the body's children.
    def blocks_of(container, out):
        for p in container.paragraphs:
            style = p.style
            out.append({"style": style.style_id if style is not None else None,
                        "runs": [run_dict(r) for r in p.runs]})
        for table in container.tables:
            for row in table.rows:
                for cell in row.cells:
                    blocks_of(cell, out)

    doc = docx.Document(path)
    opened = time.perf_counter()
    out = []
    blocks_of(doc, out)
    blocks = len(out)
    inlines = sum(len(p["runs"]) for p in out)
    truncated = False
    open_peak = 0
    exported = time.perf_counter()
finished = time.perf_counter()
print(json.dumps({"open_seconds": opened - started, "seconds": finished - started, "blocks": blocks,
                  "export_seconds": exported - opened, "open_peak_kib": open_peak,
                  "inlines": inlines, "truncated": truncated, "peak_kib": peak_kib()}))
""" % {"stories": STORIES}


# Four threads export the one opened document at once; their results must equal one thread's, key
# order and number types included (compared as json.dumps writes them, after the peak is taken).
THREADS = r"""
import json, sys, threading
path, count = sys.argv[1], int(sys.argv[2])
import _quillmere_docx as qd
doc = qd.Document.open_path(path, limits=RAISED_LIMITS)
open_peak = peak_kib()
results = [None] * count
def export(i):
    results[i] = doc.export_structured(revision_view="accepted", stories=%(stories)r, max_blocks=1000000,
                                       max_bytes=67108864)
threads = [threading.Thread(target=export, args=(i,)) for i in range(count)]
for t in threads:
    t.start()
for t in threads:
    t.join()
peak = peak_kib()
texts = {json.dumps(r) for r in results}
del results
alone = json.dumps(doc.export_structured(revision_view="accepted", stories=%(stories)r, max_blocks=1000000,
                                         max_bytes=67108864))
print(json.dumps({"open_peak_kib": open_peak, "peak_kib": peak, "identical": texts == {alone}}))
""" % {"stories": STORIES}


def ms(seconds):
    return f"{seconds * 1000:.0f} ms"


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--paragraphs", type=int, default=25_000)
    ap.add_argument("--runs", type=int, default=1, help="fresh processes per side and size; the best counts")
    ap.add_argument("--peer-timeout", type=float, default=900,
                    help="seconds a peer may take on one size before it is stopped")
    ap.add_argument("--threads-size", type=int, default=25_000,
                    help="paragraphs of the document four threads export at once (0: none)")
    ap.add_argument("--no-peers", action="store_true", help="our figures alone")
    args = ap.parse_args()
    pandoc = None if args.no_peers else peers.pandoc_program()
    others = []
    print(f"export_structured: open_read's long document, every story, max_blocks 1000000 and max_bytes "
          f"67108864, beside python-docx's Document(path) building every paragraph's runs and their "
          f"formatting as dictionaries; each side a fresh process with its open (ours best of {args.runs}, "
          f"python-docx once; us per paragraph in brackets, then per block built)")
    print(f"  {'paragraphs':>10}{'side':>13}{'open':>11}{'open+build':>20}{'blocks':>9}{'truncated':>11}"
          f"{'us/block':>10}{'peak':>11}{'speed':>8}")
    with tempfile.TemporaryDirectory() as tmp:
        for factor in (1, 2, 4):
            n = args.paragraphs * factor
            path = os.path.join(tmp, f"long{factor}.docx")
            build_package(path, n)
            ours = fresh_process.best_of(args.runs, EXPORT, "ours", path)
            try:
                peer = None if args.no_peers else fresh_process.run(EXPORT, "peer", path, timeout=args.peer_timeout)
            except fresh_process.TimedOut:
                peer = None
            ast = peers.pandoc(pandoc, path, os.path.join(tmp, "pandoc.json"), "json", args.peer_timeout)
            mam = None if args.no_peers else peers.mammoth(path, args.peer_timeout)
            others.append((n, ours, ast, mam))
            os.unlink(path)
            if args.no_peers:
                speed = ""
            elif peer:
                speed = f"{peer['seconds'] / ours['seconds']:.1f}x"
            else:
                speed = f">{args.peer_timeout / ours['seconds']:.0f}x"
            for name, r in (("ours", ours), ("python-docx", peer)):
                if r is None and args.no_peers:
                    continue
                if r is None:
                    print(f"  {n:>10}{name:>13}   stopped after {args.peer_timeout:.0f} s")
                    continue
                total = f"{ms(r['seconds'])} ({r['seconds'] * 1e6 / n:.1f})"
                print(f"  {n:>10}{name:>13}{ms(r['open_seconds']):>11}{total:>20}{r['blocks']:>9}"
                      f"{str(r['truncated']):>11}{r['seconds'] * 1e6 / max(1, r['blocks']):>10.1f}"
                      f"{r['peak_kib'] / 1024:>7.0f} MiB{speed if r is ours else '':>8}")
        threads = None
        if args.threads_size:
            path = os.path.join(tmp, "threads.docx")
            build_package(path, args.threads_size)
            threads = (fresh_process.run(THREADS, path, 1), fresh_process.run(THREADS, path, 4))
    print("  beside pandoc -f docx -t json and mammoth.convert_to_markdown (whole process s, peak MiB, "
          "peer / ours); ours inside the process: the export to the dictionary s, us per body paragraph, "
          "the open's peak MiB and the peak after the export (its ratio to the open's)")
    for n, ours, ast, mam in others:
        line = f"  {n:>10}{ours['process_seconds']:>9.2f}"
        for figures, key in ((ast, "seconds"), (mam, "process_seconds")):
            line += (f"{figures[key]:>9.2f}{figures['peak_kib'] / 1024:>7.0f}{figures[key] / ours['process_seconds']:>6.0f}x"
                     if figures else f"{'-':>22}")
        line += (f"{ours['export_seconds']:>9.3f}{ours['export_seconds'] * 1e6 / n:>7.1f} us"
                 f"{ours['open_peak_kib'] / 1024:>7.0f}{ours['peak_kib'] / 1024:>7.0f}"
                 f" ({ours['peak_kib'] / ours['open_peak_kib']:.2f}x)")
        print(line)

    if threads:
        one, four = ((r["peak_kib"] - r["open_peak_kib"]) / 1024 for r in threads)
        print(f"  four threads exporting one opened {args.threads_size:,}-paragraph document at once: peak above the "
              f"open's {four:.0f} MiB beside one export's {one:.0f} MiB ({four / max(one, 1):.1f}x); results "
              f"{'identical' if threads[1]['identical'] else 'DIFFERENT'} to one thread's")


if __name__ == "__main__":
    main()
