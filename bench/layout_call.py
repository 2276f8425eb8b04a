#!/usr/bin/env python3
"""Document.layout from Python on generated envelopes of 40,000, 80,000 and 160,000 measured blocks
(bench/_layout_envelopes.py: paragraphs, tables, images, shapes, text boxes, charts, breaks),
given as JSON text and as a dict, beside Python's json.loads of the same text and json.dumps of
the same dict, in the same process.

Given the text, the call reads it, paginates and writes the result's JSON: it should take at most
1.5x json.loads merely parsing the text. Given the dict, the call first has json.dumps write it
(the caller's share), so it should take at most json.dumps plus 1.5x json.loads. The peak memory
of the call given the text (the resident set's rise above what the process held before it, in a
fresh process per measure) should stay at most json.loads' peak on the same text; the dict's adds
json.dumps' own. The time per block at 2x and 4x should stay within 15 % of 1x.

    python bench/layout_call.py [blocks ...]
"""
import json
import os
import sys
import tempfile

from _fresh_process import run
from _layout_envelopes import layout_envelope

# Reads the envelope's text from a file; "time" prints the best of several rounds of each call,
# any other measure prints the peak rise of that one call above the resident set before it (the
# high-water mark reset first through /proc/self/clear_refs).
CHILD = r"""
import io, json, sys, time, zipfile
import _quillmere_docx as qd

path, measure, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
with open(path, encoding="utf-8") as f:
    text = f.read()
package = io.BytesIO()
with zipfile.ZipFile(package, "w") as z:
    z.writestr("word/document.xml", '<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/'
               '2006/main"><w:body/></w:document>')
doc = qd.Document.open(package.getvalue())
value = json.loads(text) if measure in ("time", "layout_dict", "dumps") else None

CALLS = {
    "layout_text": lambda: doc.layout(text),
    "layout_dict": lambda: doc.layout(value),
    "loads": lambda: json.loads(text),
    "dumps": lambda: json.dumps(value),
}

def best(fn):
    t = 1e300
    for _ in range(rounds):
        s = time.perf_counter()
        fn()
        t = min(t, time.perf_counter() - s)
    return t

def resident_kib():
    with open("/proc/self/status") as status:
        return next(int(line.split()[1]) for line in status if line.startswith("VmRSS:"))

if measure == "time":
    pages = doc.layout(text).pages
    print(json.dumps({"pages": pages, **{name: best(call) for name, call in CALLS.items()}}))
else:
    with open("/proc/self/clear_refs", "w") as f:
        f.write("5")
    before = resident_kib()
    kept = CALLS[measure]()
    print(json.dumps({"peak_kib": peak_kib() - before}))
"""

PEAKS = ["layout_text", "loads", "layout_dict", "dumps"]


def measure(path, blocks):
    times = run(CHILD, path, "time", 5 if blocks <= 80000 else 3)
    peaks = {name: run(CHILD, path, name, 1)["peak_kib"] for name in PEAKS}
    return times, peaks


def main():
    counts = [int(a) for a in sys.argv[1:]] or [40000, 80000, 160000]
    print("layout_call: Document.layout on generated envelopes, given as text and as a dict, beside json.loads"
          " and json.dumps of the same (seconds, lower is better; peaks are the call's rise in MiB)")
    print(f"  {'blocks':>7}{'MB':>7}{'pages':>7}{'layout(text)':>14}{'loads':>8}{'ratio':>7}"
          f"{'layout(dict)':>14}{'dumps':>8}{'ratio*':>8}{'peak text':>11}{'peak dict':>11}{'peak loads':>12}"
          f"{'ratio':>7}{'ratio d':>8}")
    rows = []
    with tempfile.TemporaryDirectory() as folder:
        for blocks in counts:
            path = os.path.join(folder, f"envelope{blocks}.json")
            text = json.dumps(layout_envelope(blocks))
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            mb = len(text.encode()) / 1e6
            del text
            times, peaks = measure(path, blocks)
            rows.append((blocks, times))
            text_ratio = times["layout_text"] / times["loads"]
            dict_ratio = times["layout_dict"] / (times["dumps"] + 1.5 * times["loads"])
            mib = {name: kib / 1024 for name, kib in peaks.items()}
            print(f"  {blocks:>7}{mb:>7.1f}{times['pages']:>7}{times['layout_text']:>14.3f}{times['loads']:>8.3f}"
                  f"{text_ratio:>7.2f}{times['layout_dict']:>14.3f}{times['dumps']:>8.3f}{dict_ratio:>8.2f}"
                  f"{mib['layout_text']:>11.1f}{mib['layout_dict']:>11.1f}{mib['loads']:>12.1f}"
                  f"{peaks['layout_text'] / max(peaks['loads'], 1):>7.2f}"
                  f"{peaks['layout_dict'] / max(peaks['loads'], 1):>8.2f}")
    print("  ratio: layout(text) / json.loads (target at most 1.5); ratio*: layout(dict) / (json.dumps + 1.5 x"
          " json.loads) (target at most 1); the last two: the text call's and the dict call's peak / json.loads'"
          " peak (target at most 1; the dict call's includes json.dumps' own)")
    base_blocks, base = rows[0]
    for blocks, times in rows[1:]:
        scale = blocks / base_blocks
        print(f"  {scale:.0f}x: time per block {times['layout_text'] / scale / base['layout_text']:.2f}x (text),"
              f" {times['layout_dict'] / scale / base['layout_dict']:.2f}x (dict) of 1x (target within 1.15)")


if __name__ == "__main__":
    main()
