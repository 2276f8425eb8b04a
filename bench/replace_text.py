#!/usr/bin/env python3
"""Rewriting paragraph texts beside python-docx, each side in a fresh process: 10,000
Document.replace_text calls spread over the long document of open_read (about 100,000 paragraphs),
beside python-docx finding the same paragraphs by their w14:paraId and setting their text. The
python-docx side indexes the body's paragraphs by w14:paraId once (counted in its time: a search
per call would take minutes) and then sets each paragraph's text, which drops the run's formatting
where ours keeps it. The paragraphs are those of one run, the only ones replace_text rewrites.
Prints both times (the edits alone, inside the process; the opening apart), the ratio and a check
that both sides end with the same texts."""
import argparse
import json
import os
import tempfile

import _fresh_process as fresh_process
from open_read import build_package

EDIT = r"""
import json, sys, time
kind, path, ids_path = sys.argv[1], sys.argv[2], sys.argv[3]
ids = json.load(open(ids_path))
texts = [f"replaced text {i}" for i in range(len(ids))]
limits = {"max_" + name: 1 << 40 for name in (
    "xml_bytes", "xml_events", "xml_text_bytes", "relationships", "leaf_values", "blocks",
    "paragraphs", "tables", "table_rows", "table_cells")}
if kind == "ours":
    import _quillmere_docx as qd
    start = time.perf_counter()
    doc = qd.Document.open_path(path, limits=limits)
    opened = time.perf_counter()
    for pid, text in zip(ids, texts):
        doc.replace_text(pid, text)
    edited = time.perf_counter()
    sample = [doc.paragraph(pid).text for pid in ids[::997]]
else:
    import docx
    from docx.oxml.ns import qn
    from docx.text.paragraph import Paragraph
    start = time.perf_counter()
    doc = docx.Document(path)
    opened = time.perf_counter()
    key = qn("w14:paraId")
    by_id = {p.get(key): p for p in doc.element.body.iter(qn("w:p"))}
    for pid, text in zip(ids, texts):
        Paragraph(by_id[pid], doc._body).text = text
    edited = time.perf_counter()
    sample = [Paragraph(by_id[pid], doc._body).text for pid in ids[::997]]
print(json.dumps({"open_seconds": opened - start, "edit_seconds": edited - opened,
                  "peak_kib": peak_kib(), "sample": sample}))
"""


def chosen_ids(path, count):
    """`count` identities of one-run paragraphs, spread evenly over the document."""
    import _quillmere_docx as qd
    limits = {"max_paragraphs": 1 << 40, "max_blocks": 1 << 40, "max_leaf_values": 1 << 40,
              "max_xml_events": 1 << 40, "max_xml_text_bytes": 1 << 40, "max_xml_bytes": 1 << 40}
    doc = qd.Document.open_path(path, limits=limits)
    single = [p.id for p in doc.paragraphs() if p.id and len(p.runs) == 1]
    step = max(1, len(single) // count)
    return single[::step][:count], len(doc)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--paragraphs", type=int, default=100_000)
    parser.add_argument("--edits", type=int, default=10_000)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "long.docx")
        build_package(path, args.paragraphs)
        ids, total = chosen_ids(path, args.edits)
        ids_path = os.path.join(tmp, "ids.json")
        with open(ids_path, "w") as f:
            json.dump(ids, f)
        ours = fresh_process.run(EDIT, "ours", path, ids_path)
        peer = fresh_process.run(EDIT, "peer", path, ids_path)
    print(f"replace_text: {len(ids)} paragraph texts replaced among {total} paragraphs, "
          "seconds inside the process (the opening apart)")
    print(f"  ours {ours['edit_seconds']:.3f} ({1e6 * ours['edit_seconds'] / len(ids):.1f} us a call; "
          f"open {ours['open_seconds']:.3f}), peak {ours['peak_kib'] / 1024:.0f} MiB")
    print(f"  python-docx {peer['edit_seconds']:.3f} ({1e6 * peer['edit_seconds'] / len(ids):.1f} us a paragraph; "
          f"open {peer['open_seconds']:.3f}), peak {peer['peak_kib'] / 1024:.0f} MiB")
    print(f"  ratio {peer['edit_seconds'] / ours['edit_seconds']:.1f}x, "
          f"same texts: {ours['sample'] == peer['sample']}")


if __name__ == "__main__":
    main()
