#!/usr/bin/env python3
"""Saving a long document beside python-docx, each side in a fresh process: our save_path beside
python-docx's Document.save on the same file, once without edits and once after 100 paragraph
texts were replaced (replace_text on our side; python-docx finds the same paragraphs by their
w14:paraId and sets their text). The document is the long one of open_read (about 100,000
paragraphs with formatted runs, a table every 100 paragraphs, a section break now and then).
Prints the save times of both sides (inside the process, the opening and the edits apart), the
ratios, and whether our save without edits gave every part back byte for byte. The goals: a save
without edits at most a tenth of python-docx's save, one after 100 edits at most a third. Each
side runs `--runs` times and keeps its best times (a shared machine's load comes and goes); the
load average is printed beside them."""
import argparse
import json
import os
import tempfile

import _fresh_process as fresh_process
from open_read import build_package
from replace_text import chosen_ids

SAVE = r"""
import json, sys, time
kind, path, out, ids_path = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
ids = json.load(open(ids_path))
limits = RAISED_LIMITS
if kind == "ours":
    import _quillmere_docx as qd
    start = time.perf_counter()
    doc = qd.Document.open_path(path, limits=limits)
    opened = time.perf_counter()
    doc.save_path(out + ".kept")
    kept = time.perf_counter()
    for pid in ids:
        doc.replace_text(pid, "replaced text")
    edited = time.perf_counter()
    doc.save_path(out)
    saved = time.perf_counter()
else:
    import docx
    from docx.oxml.ns import qn
    from docx.text.paragraph import Paragraph
    start = time.perf_counter()
    doc = docx.Document(path)
    opened = time.perf_counter()
    doc.save(out + ".kept")
    kept = time.perf_counter()
    key = qn("w14:paraId")
    by_id = {p.get(key): p for p in doc.element.body.iter(qn("w:p"))}
    for pid in ids:
        Paragraph(by_id[pid], doc._body).text = "replaced text"
    edited = time.perf_counter()
    doc.save(out)
    saved = time.perf_counter()
print(json.dumps({"open_seconds": opened - start, "kept_seconds": kept - opened,
                  "edited_seconds": saved - edited, "peak_kib": peak_kib()}))
"""


def same_parts(a, b):
    import zipfile
    with zipfile.ZipFile(a) as za, zipfile.ZipFile(b) as zb:
        return ([(i.filename, za.read(i)) for i in za.infolist()] ==
                [(i.filename, zb.read(i)) for i in zb.infolist()])


def best_of(runs, run):
    """The best of each figure over `runs` fresh processes."""
    results = [run() for _ in range(max(1, runs))]
    return {key: min(r[key] for r in results) for key in results[0]}


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--paragraphs", type=int, default=100_000)
    parser.add_argument("--edits", type=int, default=100)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "long.docx")
        build_package(path, args.paragraphs)
        ids, _ = chosen_ids(path, args.edits)
        ids_path = os.path.join(tmp, "ids.json")
        with open(ids_path, "w") as f:
            json.dump(ids, f)
        ours_out = os.path.join(tmp, "ours.docx")
        ours = best_of(args.runs, lambda: fresh_process.run(SAVE, "ours", path, ours_out, ids_path))
        peer = best_of(args.runs, lambda: fresh_process.run(SAVE, "peer", path, os.path.join(tmp, "peer.docx"),
                                                           ids_path))
        kept_whole = same_parts(path, ours_out + ".kept")
    print(f"save_document: saves of {args.paragraphs} paragraphs ({os.path.basename(path)}), seconds inside "
          f"the process, opening and edits apart, best of {args.runs} runs "
          f"(load average {os.getloadavg()[0]:.1f} on {os.cpu_count()} CPUs)")
    print(f"  without edits: ours {ours['kept_seconds']:.4f}, python-docx {peer['kept_seconds']:.4f}, "
          f"ours/python-docx {ours['kept_seconds'] / peer['kept_seconds']:.3f} (goal <= 0.100); "
          f"every part byte for byte: {kept_whole}")
    print(f"  after {len(ids)} edits: ours {ours['edited_seconds']:.4f}, python-docx {peer['edited_seconds']:.4f}, "
          f"ours/python-docx {ours['edited_seconds'] / peer['edited_seconds']:.3f} (goal <= 0.333)")
    print(f"  open: ours {ours['open_seconds']:.3f}, python-docx {peer['open_seconds']:.3f}; "
          f"peak ours {ours['peak_kib'] / 1024:.0f} MiB, python-docx {peer['peak_kib'] / 1024:.0f} MiB")


if __name__ == "__main__":
    main()
