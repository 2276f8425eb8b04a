#!/usr/bin/env python3
"""DisplayList.from_json and DisplayList.json on a generated display list of 250, 500 and 1,000
pages (about 100 primitives a page, every kind, a quarter of them with metadata), beside Python's
json.loads and json.dumps of the same text and dictionary, in MB/s of the text (higher is
better); then the bytes a DisplayList holds (its records and its text) per primitive and as a
multiple of the text's size. Each page count runs in a fresh interpreter."""
import sys

from _fresh_process import run

CHILD = r"""
import json, sys, time
import _quillmere_docx as qd

def best(fn, rounds=5):
    t = 1e300
    for _ in range(rounds):
        s = time.perf_counter()
        fn()
        t = min(t, time.perf_counter() - s)
    return t

def metadata(i):
    m = {"docStart": i * 7, "docEnd": i * 7 + 5, "blockId": i // 10, "paraId": f"p{i // 10}", "lineIndex": i % 10}
    if i % 8 == 0:
        m["cell"] = {"row": i % 5, "col": i % 3, "rowSpan": 1, "colSpan": 1, "cellId": f"t1-r{i % 5}-c{i % 3}"}
        m["revision"] = {"author": "Ann", "date": "2024-05-01T10:00:00Z", "revisionId": str(i), "kind": "ins"}
    return m

def primitive(i, y):
    k = i % 10
    if k < 5:
        p = {"kind": "text", "text": "The quick brown fox " + str(i), "x": 96, "baselineY": y, "width": 160.25,
             "font": "normal 400 14.667px Calibri", "color": "#000000"}
    elif k == 5:
        p = {"kind": "glyphRun", "fontId": 0, "size": 14.667, "color": "#000000", "text": "fox",
             "glyphs": [{"id": 70 + g, "x": 96.0 + 7.5 * g, "y": y, "cluster": g, "advance": 7.5} for g in range(3)]}
    elif k == 6:
        p = {"kind": "rect", "x": 90, "y": y - 12, "w": 400, "h": 16, "fill": "#ffff00"}
    elif k == 7:
        p = {"kind": "line", "x1": 96, "y1": y + 2, "x2": 720, "y2": y + 2, "strokeWidth": 0.75, "color": "#000000",
             "role": "border", "borderStyle": "solid"}
    elif k == 8:
        p = {"kind": "image" if i % 20 == 8 else "shape", "x": 96, "y": y, "w": 120, "h": 80}
        if p["kind"] == "image":
            p["relId"] = "rId5"
        else:
            p["geometryPath"] = [{"type": "move", "x": 96, "y": y}, {"type": "line", "x": 216, "y": y},
                                 {"type": "line", "x": 216, "y": y + 80}, {"type": "close"}]
            p["fill"] = "#4472c4"
    else:
        p = {"kind": "decoration", "deco": "underline", "x": 96, "y": y + 2, "w": 160.25, "h": 1, "color": "#000000"}
    if i % 4 == 0:
        p.update(metadata(i))
    return p

pages = int(sys.argv[1])
document = {"contractVersion": 1, "pages": [
    {"pageIndex": n, "width": 816, "height": 1056, "contentBounds": {"x": 96, "y": 96, "width": 624, "height": 864},
     "primitives": [primitive(n * 100 + i, 110.5 + 8 * i) for i in range(100)]} for n in range(pages)]}
text = json.dumps(document, separators=(",", ":"))
mb = len(text.encode()) / 1e6
adopted = qd.DisplayList.from_json(text)
from_json = best(lambda: qd.DisplayList.from_json(text))
loads = best(lambda: json.loads(text))
to_text = best(lambda: adopted.json)
dumps = best(lambda: json.dumps(document, separators=(",", ":")))
del adopted
before = malloc_in_use()
held_list = qd.DisplayList.from_json(text)
held = malloc_in_use() - before
print(json.dumps({"mb": mb, "primitives": held_list.primitives, "from_json": mb / from_json, "loads": mb / loads,
                  "json": len(held_list.json) / 1e6 / to_text, "dumps": mb / dumps, "held": held,
                  "text_bytes": len(text.encode())}))
"""


def main():
    counts = [int(a) for a in sys.argv[1:]] or [250, 500, 1000]
    print("DisplayList.from_json and .json beside json.loads and json.dumps (MB/s, higher is better)")
    print(f"  {'pages':>6}{'MB':>8}{'from_json':>11}{'loads':>9}{'ratio':>7}{'json':>10}{'dumps':>9}{'ratio':>8}"
          f"{'bytes/prim':>12}{'held/text':>11}")
    for pages in counts:
        r = run(CHILD, pages)
        print(f"  {pages:>6}{r['mb']:>8.1f}{r['from_json']:>11.1f}{r['loads']:>9.1f}{r['from_json'] / r['loads']:>7.2f}"
              f"{r['json']:>10.1f}{r['dumps']:>9.1f}{r['json'] / r['dumps']:>8.1f}"
              f"{r['held'] / r['primitives']:>12.1f}{r['held'] / r['text_bytes']:>11.2f}")


if __name__ == "__main__":
    main()
