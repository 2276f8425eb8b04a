#!/usr/bin/env python3
"""Runs the benchmarks in a build folder and prints our figure beside a peer's.

json_throughput: reading and writing a large document-shaped JSON text (a
body of paragraphs with runs and run formatting, tables, and a package-like
list of parts), against Python's json module on the same bytes.
xml_parse: tokenizing and building a tree from a large document.xml-like input,
against expat on the same bytes.
styles_numbering: reading and resolving style sheets (based-on chains of at most 60) and
numbering parts with a list rendering per instance, at 10,000, 20,000 and 40,000 entries, beside
the bare XML parse of the same bytes; the per-entry cost should stay flat as the size doubles.
structured_content: an export-shaped structured content of 100,000 paragraphs read into records,
written back and measured, beside Python's json.loads and json.dumps of the same bytes; the bytes
a read allocates at its peak, beside the record framework's reader that parses the whole text
first; then the same 8 MB arranged as tables nested to three depths, whose read times should
stay close.
layout_input: a list of 250,000 typeset rows (segments, run advances and bidi slices) read into
records in one pass and written back in the layout number form, beside Python's json.loads and
json.dumps of the same bytes; then the same rows at 2x and 4x, whose times should grow linearly;
and generated layout inputs of 40,000, 80,000 and 160,000 measured blocks of every kind
(paragraphs, tables with nested cells, images, shapes, text boxes, charts, breaks) read whole beside
json.loads (speed and peak memory), then one table nested 1, 5 and 20 deep, whose MB/s should stay
flat.
pagination: layout results of 2,500, 5,000 and 10,000 pages of ten fragments measured and written,
beside json.dumps of the same result as a dict, with the write's peak beside the text's size; then
the Paginator placing 250,000, 500,000 and 1,000,000 fragments in two-column sections, into memory
taken from the system and into memory the process already holds; then tables
of 20,000, 40,000 and 80,000 rows of ten cells laid out by the table hook, and three hostile tables;
then generated envelopes of 40,000, 80,000 and 160,000 measured blocks read, laid out by the layout
driver and written, with pagination's time per unit and its peak beside the input records' size.
build_input: run lists of 1,000, 2,000 and 4,000 paragraphs' worth of runs (five each, with
formatting, widgets, leaders and links), then lists of as many paragraph blocks around the same runs,
paragraph measures (three lines of cluster advances), shapes (20 path commands), pictures, measured
tables of 50 x 10 one-paragraph cells and charts of 10 series of 1,000 points, read from the
normalised value the builder reads, beside the record reader of the same records from their compact
text; the time per record (per cell, per chart point) should stay flat. Then whole build inputs of
500, 1,000 and 2,000 pages of 40 fragments with their measured blocks, note areas and header and
footer input, beside parsing their compact text; the time per page should stay flat.
layout_encode: envelopes of 500, 1,000 and 2,000 pages of 40 paragraph fragments paginated, then
the resident layout written over the display extras "{}" and read back as the builder's input: the
two times, the round trip's us per fragment (at most 25, flat within 15 % from 1x to 4x) and its
peak memory beside the compact text size of the value it reads.
layout_build: envelopes of 500, 1,000 and 2,000 two-column pages of 80 paragraphs, with and without
4 pictures a page, paginated, encoded and read back, then built into the display list: the three
times, the build's us per page (at most 10) and per picture fragment (what the pictures add to the
loop with the paragraphs unpainted: at most 10), the per-page ratio to the first scale (flat within
15 %), beside writing the built list's JSON text; `bench_layout_build pages [counts]` runs these
rows alone. Then pages
of 8 shapes (20 path commands, a fill, a stroke, a two-paragraph text body) and pages of 8 text
boxes at the same scales: the build's us per drawing (at most 20, flat within 15 %), beside writing
the built list's JSON text. Then glyph-run building of 10,000 Latin paragraphs whose chain is
DejaVu Sans (the build with the chain less the build without it), beside the shaper alone on the
same texts: at most 1.5 times.
Then 4 pages of one column or line chart of 10, 20 and 40 series of 1,000 points, the build beside
the chart geometry alone on the same charts (at most twice it, flat per point within 15 %).
Then 250, 500 and 1,000 tables of 50 x 10 cells (one one-line paragraph a cell): the build's us per
cell (at most 25) and its ratio to the first scale (flat within 15 %).
content_writers: a long body's blocks written back as WordprocessingML, appended to one writer and
built block by block, beside serialising the same part's parsed tree back to text.
xml_number: the number form of XML attribute values over 10^6 doubles, beside Node's String(x) on
the same values (Python's repr laid out the same way when Node is missing), every text compared.
chart_number_format: chart number-format codes over 10^6 values with «#,##0.00», «0.0%» and
«0;(0)», beside Node's Intl.NumberFormat with the equivalent options on the same values, texts
compared (they differ where Intl shows a minus before a zero, and at ties of the scaled double).
drawing_shapes: a group of 200, 400 and 800 shapes with custom geometry through the graphic reader,
ordinary (a dozen guides) and hostile (chains of 512 guides, paths of ever new sizes); the time per
shape should stay flat, the hostile one bounded (no outside program reads these, so no peer).
diagram_reader: paragraphs of 500, 1,000 and 2,000 diagrams through the drawing element reader:
ordinary ones, ones naming one 2 MB layout part and ones whose drawing part has 4,000 shapes naming
one element; the time per diagram should stay flat (no outside program reads these, so no peer).
chart_geometry: chart_geometry over 1,000 generated charts at 1x, 2x and 4x points per series;
the time per item should stay flat (no outside program draws these geometries, so no peer).
chart_painting: paint_chart on column and line charts of 10, 20 and 40 series of 1,000 points,
beside chart_geometry alone on the same charts; the painter should cost at most twice the geometry
and stay flat per point from 1x to 4x.
font_store: the outlines of every glyph of DejaVu Sans in glyphs per second, beside fontTools'
recording pen over the same glyphs; the face choice over a mixed-script text of 1, 2 and 4 MB with
a two-face chain and warm caches, in ns per character.
text_shaping: 100,000 words of a repeated vocabulary (Latin with Hebrew and Arabic paragraphs)
shaped run by run with DejaVu Sans, with a warm cache and with a cold one (every run new), beside
HarfBuzz called directly on the same runs, at 1x, 2x and 4x; Pillow's ImageFont.getlength of the
same runs in a child process beside them.
bidi_levels: the bidirectional levels of mixed-direction paragraphs and of one paragraph of nested
isolates, brackets and overrides, at 1, 2 and 4 MB, in MB/s beside ICU's ubidi on the same text;
each row's MB/s should stay flat as the size doubles.
raster_canvas: 25,000, 50,000 and 100,000 rectangle fills and [6, 3]-dashed strokes on a 4096 x 4096
surface through the canvas, beside cairo called directly with the same operations (the platform's
floor); the canvas should stay within 1.2x of cairo and its time per operation flat.
raster_images: a 2000 x 1500 JPEG and PNG drawn bicubically into a 600 x 450 box, cold (decode
included) and warm (a second page, from the decoded-image cache), beside Pillow's open, bicubic
resize and paste of the same files; decoding per pixel at 1x, 2x and 4x the pixels; the peak memory
of one decode beside the decoded RGBA8 size. Cold should be at least 0.5x Pillow's speed, warm 3x
faster than cold, the time per pixel flat, and the peak at most 1.5x the RGBA8 size.
raster_shapes: a 2048 x 2048 page of 1,000, 2,000 and 4,000 shapes of 20 commands with three-stop
gradient fills and dashed outlines through the shape painter, beside cairo drawing the same paths with
the same settings directly; the painter should stay within 1.3x of cairo and its time per shape flat.
crdt_text: one story delta of 100,000 runs, 200,000 and 400,000, its five per-name formatting
deltas and the chunks read back, on the piece-list text beside the naive per-unit model.
story_writes: a seeded story of 20,000 runs, 40,000 and 80,000 through the raw story writer,
batched, beside the same writer handed one operation at a time.
table_seeding: seeding one row of 10,000 cells that each span 65,535 grid columns, a column merged
down 10,000 rows beside a plain cell, 10,000 rows made only of continuations, and 10,000 rows that
each span a grid of 10,000 fractional-width columns, at 1x, 2x and 4x; the time per cell should stay flat as the size doubles.
document_seeding: the long document of open_read (100,000 paragraphs) at 1x, 2x and 4x, opened,
seeded whole and turned into insertion lists; seeding beside the open of the same package, the
time per paragraph of each step should stay flat as the size doubles. Then the same for one table
of 2,000, 4,000 and 8,000 rows of five one-paragraph cells, per cell.
export_session: the same document's export session opened, beside the bare writing of its seeded
stories into an editing document: what forming the session's records adds.
structured_export: the same document's structured export of every story, beside the session it
opens: what the passes, section scan and story selection add.
export_walk: the same export's assembly alone, from a session opened once, and the Markdown
rendering of what it assembles.
Then the Python benchmarks of the installed module, each beside python-docx in fresh processes:
open_package (a large package with many media parts) and open_read (a long document read whole,
at 1x, 2x and 4x; a 9,000 x 10 table; 470 sections; 3,000 small tables of formatted runs; a
one-paragraph document); and
markdown_render, render_docx_markdown on the content of a 100,000-paragraph export beside Python's
json.dumps plus json.loads of the same dictionary, the share of the call that is Python's;
save_document, save_path of open_read's long document without edits and after 100
replace_text calls beside python-docx's Document.save of the same; drawings_open, a document of 2,000 pictures, 500 shapes and 200
charts opened with the run items of its drawings beside python-docx's Document(path) with its
inline_shapes sizes; and replace_text, 10,000 replace_text calls over open_read's long document
beside python-docx finding the same paragraphs by w14:paraId and setting their text;
export_markdown, Document.export_markdown on generated documents of 10,000 to 100,000 paragraphs
beside Debian's pandoc converting them to CommonMark and mammoth to Markdown, with our time per
paragraph, peaks and four threads at once; and export_structured, open_read's long document
exported with the limits at their maxima at 1x, 2x and 4x beside python-docx building the same
paragraphs' runs and formatting as dictionaries, pandoc's JSON AST and mammoth; and
render_png, a page of 2,000 rectangles, lines and decorations rendered beside Pillow's ImageDraw
and PNG save, the PNG encoder beside Pillow's save of the same pixels, and (from bench_render_page)
100,000 clipped primitives on growing pages and 1,000 to 4,000 primitives on one, per primitive;
layout_call, Document.layout on the generated envelopes of 40,000, 80,000 and 160,000 blocks, given
as text and as a dict, beside json.loads of the same text and json.dumps of the same dict, with
the ratios, the peaks and the time per block at 2x and 4x.
"""
import json
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import tracemalloc
from pathlib import Path

from _layout_envelopes import layout_envelope, nested_table_envelope, typeset_rows
from _timing import best


def document_json(paragraphs=40000, seed=1):
    rng = random.Random(seed)
    words = ["lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing", "élit", "sed", "do",
             "eiusmod", "tempor", "\"quoted\"", "tab\there"]

    def run():
        r = {"type": "run", "text": " ".join(rng.choice(words) for _ in range(rng.randint(1, 12)))}
        fmt = {}
        if rng.random() < 0.5:
            fmt["bold"] = True
        if rng.random() < 0.4:
            fmt["fontSize"] = float(rng.choice([18, 20, 22, 24, 28]))
        if rng.random() < 0.3:
            fmt["color"] = {"rgb": "%06X" % rng.randrange(1 << 24), "luminanceModulation": 0.75}
        if rng.random() < 0.2:
            fmt["fontFamily"] = {"ascii": "Calibri", "hAnsi": "Calibri", "eastAsia": "MS Mincho"}
        if fmt:
            r["formatting"] = fmt
        return r

    def paragraph(i):
        return {"type": "paragraph", "paraId": "%08X" % rng.randrange(1 << 32), "sourceOrdinal": i,
                "formatting": {"alignment": rng.choice(["left", "center", "both"]),
                               "spacingExplicit": {"before": 240.0, "after": 120.0},
                               "indentLeft": rng.choice([0.0, 720.0, 1440.5])},
                "runs": [run() for _ in range(rng.randint(1, 6))]}

    blocks = []
    for i in range(paragraphs):
        if i % 200 == 199:
            blocks.append({"type": "table", "rows": [{"cells": [{"blocks": [paragraph(i)]} for _ in range(3)]}
                                                       for _ in range(3)],
                           "grid": [2880.0, 2880.0, 2880.0]})
        else:
            blocks.append(paragraph(i))
    return {"body": {"blocks": blocks}, "relationships": [{"id": "rId%d" % k, "type": "image",
                                                           "target": "media/image%d.png" % k} for k in range(500)],
            "settings": {"defaultTabStop": 720, "evenAndOddHeaders": False, "zoom": None}}



def run_on_json_file(exe, data):
    """Runs a benchmark binary on `data` written to a scratch file; its output is name/value pairs."""
    with tempfile.NamedTemporaryFile(suffix=".json", delete=False) as f:
        f.write(data)
        path = f.name
    try:
        out = subprocess.run([exe, path], capture_output=True, text=True, check=True).stdout.split()
        return dict(zip(out[0::2], out[1::2]))
    finally:
        os.unlink(path)


def json_throughput(bench_dir):
    exe = os.path.join(bench_dir, "bench_json_throughput")
    if not os.path.exists(exe):
        return
    text = json.dumps(document_json(), separators=(",", ":"), ensure_ascii=False)
    data = text.encode()
    mb = len(data) / 1e6
    ours = run_on_json_file(exe, data)
    obj = json.loads(text)
    peer_read = mb / best(lambda: json.loads(data))
    dumped = json.dumps(obj, separators=(",", ":"), ensure_ascii=False)
    peer_write = len(dumped.encode()) / 1e6 / best(lambda: json.dumps(obj, separators=(",", ":"),
                                                                       ensure_ascii=False))
    print(f"json_throughput on {mb:.1f} MB of document-shaped JSON (MB/s, higher is better)")
    print(f"  {'measure':<34}{'ours':>10}{'python json':>14}")
    print(f"  {'read text -> value':<34}{float(ours['read_value']):>10.1f}{peer_read:>14.1f}")
    print(f"  {'read text -> content tree':<34}{float(ours['read_content']):>10.1f}{'':>14}")
    print(f"  {'write value -> compact text':<34}{float(ours['write_compact']):>10.1f}{peer_write:>14.1f}")


def structured_export(paragraphs=100000, seed=2):
    """A structured content shaped like an export of a long document: paragraphs with text
    inlines (some marked, linked or revised), headings, list items, a table every 500 blocks and
    a diagnostic per 1,000; keys in the order the writers use."""
    rng = random.Random(seed)
    words = ["lorem", "ipsum", "dolor", "sit", "amet", "élit", "\"quoted\"", "tab\there", "中文"]

    def anchor(pid, start, end):
        return {"kind": "range", "story": "body", "start": {"paraId": pid, "offset": start},
                "end": {"paraId": pid, "offset": end}, "view": "accepted"}

    def inlines(bid, pid):
        out, offset = [], 0
        for k in range(rng.randint(1, 4)):
            text = " ".join(rng.choice(words) for _ in range(rng.randint(2, 10)))
            marks = None
            if rng.random() < 0.4:
                marks = [{"kind": "bold"}] + ([{"kind": "underline", "style": "single"}] if rng.random() < 0.3 else [])
            link = {"href": "https://example.invalid/%d" % k, "title": None} if rng.random() < 0.05 else None
            revisions = ([{"kind": "insertion", "id": str(k), "author": "Ann", "date": "2024-05-01T10:00:00Z"}]
                         if rng.random() < 0.05 else [])
            out.append({"id": "%s.i%d" % (bid, k), "anchor": anchor(pid, offset, offset + len(text)), "marks": marks,
                        "link": link, "revisions": revisions, "kind": "text", "text": text})
            offset += len(text)
        return out

    def paragraph(n):
        bid, pid = "s0.b%d" % n, "%08X" % rng.randrange(1 << 32)
        data = {"styleId": None, "inlines": inlines(bid, pid)}
        head = {"id": bid, "anchor": {"kind": "paragraph", "story": "body", "paraId": pid}}
        r = rng.random()
        if r < 0.05:
            data["styleId"] = "Heading1"
            return {**head, "kind": "heading", "paragraph": data,
                    "heading": {"outlineLevel": 0, "source": {"kind": "style", "styleId": "Heading1"}}}
        if r < 0.2:
            return {**head, "kind": "listItem", "paragraph": data,
                    "list": {"numId": "3", "abstractNumId": "1", "level": rng.randint(0, 3), "format": "decimal",
                             "marker": "%d." % n, "suffix": "tab", "markerHidden": False}, "heading": None}
        return {**head, "kind": "paragraph", "paragraph": data}

    blocks, n = [], 0
    while n < paragraphs:
        if n % 500 == 499:
            rows = []
            for r in range(3):
                cells = []
                for c in range(3):
                    cells.append({"anchor": {"kind": "table", "story": "body", "tableIndex": len(blocks)},
                                  "story": "body:t%d:r%dc%d" % (len(blocks), r, c), "column": c, "gridSpan": 1,
                                  "rowSpan": 1, "verticalMerge": "none", "mergeOrigin": None,
                                  "blocks": [paragraph(n)]})
                    n += 1
                rows.append({"header": r == 0, "gridBefore": 0, "gridAfter": 0, "cells": cells})
            blocks.append({"id": "s0.b%d" % n, "anchor": {"kind": "table", "story": "body", "tableIndex": 0},
                           "kind": "table", "table": {"gridColumns": 3, "rows": rows}})
        else:
            blocks.append(paragraph(n))
            n += 1
    diagnostics = [{"code": "unresolved-style", "severity": "warning", "anchor": None,
                    "message": "Style Body%d is not defined." % k} for k in range(paragraphs // 1000)]
    return {"schemaVersion": 1, "revisionView": "accepted", "anchorScope": "snapshot",
            "includedStories": ["body"], "includeFormatting": True,
            "stories": [{"story": "body", "kind": "body", "part": "word/document.xml", "noteId": None,
                         "comment": None, "uses": [], "blocks": blocks}],
            "diagnostics": diagnostics, "truncated": False}


def structured_content(bench_dir):
    exe = os.path.join(bench_dir, "bench_structured_content")
    if not os.path.exists(exe):
        print("structured_content: not built")
        return
    obj = structured_export()
    text = json.dumps(obj, separators=(",", ":"), ensure_ascii=False)
    data = text.encode()
    mb = len(data) / 1e6
    ours = run_on_json_file(exe, data)
    peer_read = mb / best(lambda: json.loads(data))
    peer_write = mb / best(lambda: json.dumps(obj, separators=(",", ":"), ensure_ascii=False))
    print(f"structured_content on {mb:.1f} MB shaped like a 100,000-paragraph export (MB/s, higher is better)")
    print(f"  {'measure':<34}{'ours':>10}{'python json':>14}")
    print(f"  {'read text -> records':<34}{float(ours['read']):>10.1f}{peer_read:>14.1f}")
    print(f"  {'write records -> compact text':<34}{float(ours['write']):>10.1f}{peer_write:>14.1f}")
    print(f"  {'measure records (no text)':<34}{float(ours['measure']):>10.1f}{'':>14}")
    text_mb, records_mb = float(ours["text_mb"]), float(ours["records_mb"])
    print(f"structured_content: memory of one read of the {text_mb:.1f} MB text "
          f"(records held {records_mb:.1f} MB; largest top-level block {ours['largest_block_kb']} KB)")
    print(f"  {'reader':<34}{'peak MB':>10}{'x text':>8}{'beyond records KB':>20}")
    for label, peak, over in (("one pass (ours)", "peak_mb", "peak_over_records_kb"),
                              ("whole parsed text first", "tree_peak_mb", "tree_peak_over_records_kb")):
        print(f"  {label:<34}{float(ours[peak]):>10.1f}{float(ours[peak]) / text_mb:>8.1f}{float(ours[over]):>20.1f}")
    lines = subprocess.run([exe, "--depth"], capture_output=True, text=True, check=True).stdout.split("\n")
    rows = [line.split() for line in lines[1:] if line.strip()]
    print("structured_content: the same content nested deeper (read ms; close figures mean linear)")
    print(f"  {'tables':>8}{'depth':>8}{'MB':>8}{'read ms':>10}")
    for tables, depth, size, ms in rows:
        print(f"  {tables:>8}{depth:>8}{size:>8}{ms:>10}")


def run_layout_input(bin_dir: Path) -> None:
    exe = bin_dir / "bench_layout_input"
    if not exe.exists():
        print("layout_input: not built")
        return
    rows = typeset_rows()
    text = json.dumps(rows, separators=(",", ":"))
    data = text.encode()
    mb = len(data) / 1e6
    peer_read = mb / best(lambda: json.loads(data), 3)
    dumped_mb = len(json.dumps(rows, separators=(",", ":")).encode()) / 1e6
    peer_write = dumped_mb / best(lambda: json.dumps(rows, separators=(",", ":")), 3)
    del rows
    with tempfile.NamedTemporaryFile(suffix=".json", delete=False) as f:
        f.write(data)
        path = f.name
    try:
        lines = subprocess.run([str(exe), path], capture_output=True, text=True, check=True).stdout.split("\n")
    finally:
        os.unlink(path)
    scales = [line.split() for line in lines[1:] if line.strip()]
    print(f"layout_input: a list of 250,000 typeset rows ({mb:.1f} MB) read into records and written back "
          f"(MB/s, higher is better)")
    print(f"  {'measure':<34}{'ours':>10}{'python json':>14}{'ratio':>8}")
    read, write = float(scales[0][5]), float(scales[0][6])
    print(f"  {'read text -> records':<34}{read:>10.1f}{peer_read:>14.1f}{read / peer_read:>8.1f}")
    print(f"  {'write records -> text':<34}{write:>10.1f}{peer_write:>14.1f}{write / peer_write:>8.1f}")
    print("layout_input: the same rows at 1x, 2x and 4x (ms; per-row figures close mean linear)")
    print(f"  {'scale':>6}{'rows':>10}{'MB':>8}{'read ms':>10}{'write ms':>10}{'read ns/row':>13}{'write ns/row':>14}")
    for scale, count, size, read_ms, write_ms, _, _ in scales:
        n = int(count)
        print(f"  {scale + 'x':>6}{n:>10,}{size:>8}{read_ms:>10}{write_ms:>10}"
              f"{float(read_ms) * 1e6 / n:>13.0f}{float(write_ms) * 1e6 / n:>14.0f}")


def run_pagination(bin_dir: Path) -> None:
    exe = bin_dir / "bench_pagination"
    if not exe.exists():
        print("pagination: not built")
        return
    with tempfile.NamedTemporaryFile(suffix=".json", delete=False) as f:
        path = f.name
    try:
        lines = subprocess.run([str(exe), path], capture_output=True, text=True, check=True).stdout.split("\n")
        with open(path, "rb") as f:
            result = json.loads(f.read())
    finally:
        os.unlink(path)
    dumped = json.dumps(result, separators=(",", ":"), ensure_ascii=False).encode()
    peer = len(dumped) / 1e6 / best(lambda: json.dumps(result, separators=(",", ":"), ensure_ascii=False), 3)
    del result
    rows = [line.split() for line in lines if line.strip()]
    split = next(i for i, r in enumerate(rows) if r[0] == "fragments")
    tables = next(i for i, r in enumerate(rows) if r[0] == "table_rows")
    hostile = next(i for i, r in enumerate(rows) if r[0] == "hostile")
    writes, places = rows[1:split], rows[split + 1:tables]
    print("pagination: the layout result of 2,500, 5,000 and 10,000 pages of ten fragments (paragraphs with "
          "resolved lines, tables, images) measured and written, beside json.dumps of the 2,500 pages as a dict "
          "(MB/s; per-page figures close mean linear; peak = bytes the write allocates)")
    print(f"  {'pages':>7}{'MB':>8}{'measure MB/s':>14}{'write MB/s':>12}{'json.dumps':>12}{'ratio':>7}"
          f"{'ns/page write':>15}{'peak / text':>13}")
    for scale, pages, mb, measure_ms, write_ms, measure_rate, write_rate, peak, size in writes:
        print(f"  {int(pages):>7,}{float(mb):>8.1f}{float(measure_rate):>14.1f}{float(write_rate):>12.1f}"
              f"{peer:>12.1f}{float(write_rate) / peer:>7.1f}{float(write_ms) * 1e6 / int(pages):>15.0f}"
              f"{int(peak) / int(size):>13.4f}")
    print("pagination: the Paginator alone placing fragments in two-column sections (at most 0.2 us each), into "
          "memory taken from the system and into memory the process already holds")
    for fragments, ms, ns, held_ms, held_ns in places:
        print(f"  {int(fragments):>10,} fragments {float(ms):>9.1f} ms {float(ns):>7.1f} ns/fragment"
              f"{float(held_ms):>9.1f} ms {float(held_ns):>7.1f} ns/fragment held")
    print("pagination: tables of ten three-line cells per row (header rows, some row spans) laid out by the table "
          "hook; no outside program paginates this input, so the figures are per unit (at most 1 us per cell, "
          "2x and 4x within 15 % of linear)")
    for table_rows, ms, ns, peak, pages in rows[tables + 1:hostile]:
        print(f"  {int(table_rows):>7,} rows {float(ms):>9.1f} ms {float(ns):>7.1f} ns/cell {int(pages):>6,} pages "
              f"peak {int(peak) / 1e6:>7.2f} MB")
    print("pagination: hostile tables (the wide cell under 10 ms and 8 MB, the others under 10 s and 1 GiB)")
    for name, ms, peak in rows[hostile + 1:]:
        print(f"  {name:>18} {float(ms):>10.2f} ms peak {int(peak) / 1e6:>7.2f} MB")


def run_pagination_envelopes(bin_dir: Path) -> None:
    exe = bin_dir / "bench_pagination"
    if not exe.exists():
        return
    paths = []
    try:
        for n in (40000, 80000, 160000):
            data = json.dumps(layout_envelope(n), separators=(",", ":"), ensure_ascii=False).encode()
            with tempfile.NamedTemporaryFile(suffix=".json", delete=False) as f:
                f.write(data)
                paths.append(f.name)
            del data
        lines = subprocess.run([str(exe), "--envelope", *paths], capture_output=True, text=True,
                               check=True).stdout.split("\n")
    finally:
        for path in paths:
            os.unlink(path)
    rows = [line.split() for line in lines[1:] if line.strip()]
    print("pagination: generated envelopes (paragraphs with keep and widow settings, tables with header rows and "
          "spans, inline and anchored images, sections of two and three columns, page and section breaks) read, "
          "laid out and written; no outside program paginates this input, so the figures are per unit (a table "
          "counted as its cells): pagination at most 2 us per unit, its peak at most the input records' size, each "
          "time at 2x and 4x within 15 % of linear")
    print(f"  {'blocks':>8}{'units':>9}{'MB':>7}{'read ms':>10}{'layout ms':>11}{'write ms':>10}{'layout/read':>13}"
          f"{'write/read':>12}{'ns/unit':>9}{'input MB':>10}{'peak MB':>9}{'peak/input':>12}")
    base = None
    for _, blocks, units, mb, read_ms, layout_ms, write_ms, ns, input_bytes, peak, _ in rows:
        read_ms, layout_ms, write_ms = float(read_ms), float(layout_ms), float(write_ms)
        print(f"  {int(blocks):>8,}{int(units):>9,}{float(mb):>7.1f}{read_ms:>10.1f}{layout_ms:>11.1f}"
              f"{write_ms:>10.1f}{layout_ms / read_ms:>13.3f}{write_ms / read_ms:>12.3f}{float(ns):>9.0f}"
              f"{int(input_bytes) / 1e6:>10.1f}{int(peak) / 1e6:>9.1f}{int(peak) / int(input_bytes):>12.3f}")
        per_unit = (read_ms / int(units), layout_ms / int(units), write_ms / int(units))
        base = base or per_unit
    if base and len(rows) == 3:
        scale = [tuple(float(r[k]) / int(r[2]) / base[j] for j, k in enumerate((4, 5, 6))) for r in rows]
        print("  time per unit against 1x (read, layout, write): " +
              ", ".join(f"{2 ** i}x {a:.2f} {b:.2f} {c:.2f}" for i, (a, b, c) in enumerate(scale)))


def run_layout_envelope(bin_dir: Path) -> None:
    exe = bin_dir / "bench_layout_input"
    if not exe.exists():
        return
    # Generated envelopes of every block kind at three sizes, then tables nested 1, 5 and 20 deep
    # in texts of about the same size: each file read whole by ours and by json.loads.
    cases = [("%dk blocks" % (n // 1000), lambda n=n: layout_envelope(n)) for n in (40000, 80000, 160000)]
    cases += [("tables %d deep" % d, lambda d=d: nested_table_envelope(d, 6000 // d)) for d in (1, 5, 20)]
    print("layout_input: envelopes of measured blocks of every kind (paragraphs, tables with nested cells, images,"
          " shapes, text boxes, charts, breaks) read whole beside json.loads of the same text (MB/s, higher is"
          " better; peak MB of the read, the text not counted), and their top-level paragraphs written back beside"
          " json.dumps of the same paragraphs; then one table nested 1, 5 and 20 deep")
    print(f"  {'envelope':<16}{'MB':>8}{'ours MB/s':>11}{'json MB/s':>11}{'ratio':>7}{'ours peak':>11}"
          f"{'json peak':>11}{'ratio':>7}{'ms':>9}{'ns/block':>10}{'write MB/s':>12}{'dumps MB/s':>12}{'ratio':>7}")
    for label, make in cases:
        envelope = make()
        data = json.dumps(envelope, separators=(",", ":"), ensure_ascii=False).encode()
        # The nested tables hold a handful of top-level paragraphs: their write figure would be noise.
        peer_write = None
        if label.endswith("blocks"):
            paragraphs = [e["block"] for e in envelope["measured"] if e["block"]["kind"] == "paragraph"]
            dumped_mb = len(json.dumps(paragraphs, separators=(",", ":"), ensure_ascii=False).encode()) / 1e6
            peer_write = dumped_mb / best(lambda: json.dumps(paragraphs, separators=(",", ":"), ensure_ascii=False), 3)
            del paragraphs
        del envelope
        mb = len(data) / 1e6
        peer_read = mb / best(lambda: json.loads(data), 3)
        tracemalloc.start()
        loaded = json.loads(data)
        peer_peak = tracemalloc.get_traced_memory()[1] / 1e6
        tracemalloc.stop()
        del loaded
        with tempfile.NamedTemporaryFile(suffix=".json", delete=False) as f:
            f.write(data)
            path = f.name
        del data
        try:
            lines = subprocess.run([str(exe), "--envelope", path], capture_output=True, text=True,
                                   check=True).stdout.split("\n")
        finally:
            os.unlink(path)
        _, entries, _, read_ms, read, peak, _, write = lines[1].split()
        read, peak, write = float(read), float(peak), float(write)
        print(f"  {label:<16}{mb:>8.1f}{read:>11.1f}{peer_read:>11.1f}{read / peer_read:>7.1f}{peak:>11.1f}"
              f"{peer_peak:>11.1f}{peak / peer_peak:>7.2f}{read_ms:>9}{float(read_ms) * 1e6 / int(entries):>10.0f}"
              + (f"{write:>12.1f}{peer_write:>12.1f}{write / peer_write:>7.1f}" if peer_write else ""))


def run_xml_parse(bin_dir: Path) -> None:
    exe = bin_dir / "bench_xml_parse"
    if not exe.exists():
        print("xml_parse: not built")
        return
    out = subprocess.run([str(exe)], check=True, capture_output=True, text=True).stdout.split()
    _, size_mb, ours, expat = out[:4]
    ratio = float(ours) / float(expat)
    print(f"XML reading, {size_mb} MB document.xml into a tree: "
          f"ours {ours} MB/s, expat {expat} MB/s ({ratio:.2f}x)")


def run_content_writers(bin_dir: Path) -> None:
    exe = bin_dir / "bench_content_writers"
    if not exe.exists():
        print("content_writers: not built")
        return
    out = subprocess.run([str(exe)], check=True, capture_output=True, text=True).stdout.split()
    _, size_mb, appending, per_block, tree = out[:5]
    print(f"Content writers, {size_mb} MB of blocks written: appending to one writer {appending} MB/s, "
          f"block by block {per_block} MB/s; the parsed tree serialised back {tree} MB/s")


def run_styles_numbering(bin_dir: Path) -> None:
    exe = bin_dir / "bench_styles_numbering"
    if not exe.exists():
        print("styles_numbering: not built")
        return
    lines = subprocess.run([str(exe)], check=True, capture_output=True, text=True).stdout.split("\n")
    rows = [list(map(float, line.split())) for line in lines[1:] if line.strip()]
    print("styles_numbering: microseconds per entry (ms for all in brackets); flat means linear")
    print(f"  {'entries':>8}{'styles: resolve':>22}{'xml parse':>20}{'numbering: read':>22}"
          f"{'xml parse':>20}{'list rendering':>22}")
    for n, sp, sr, np_, nr, lr in rows:
        def cell(ms):
            return f"{ms * 1000 / n:.2f} ({ms:.0f})"
        print(f"  {int(n):>8}{cell(sr):>22}{cell(sp):>20}{cell(nr):>22}{cell(np_):>20}{cell(lr):>22}")


def run_crdt_text(bin_dir: Path) -> None:
    exe = bin_dir / "bench_crdt_text"
    if not exe.exists():
        print("crdt_text: not built")
        return
    lines = subprocess.run([str(exe)], check=True, capture_output=True, text=True).stdout.split("\n")
    rows = [line.split() for line in lines[1:] if line.strip()]
    print("crdt_text: story delta, 5 formatting deltas, chunks (ms; ns per run in brackets; flat means linear)")
    print(f"  {'runs':>8}{'ours':>18}{'naive model':>20}{'ratio':>8}")
    for runs, ours, model in rows:
        n, o, m = int(runs), float(ours), float(model)
        print(f"  {n:>8}{f'{o:.1f} ({o * 1e6 / n:.0f})':>18}{f'{m:.1f} ({m * 1e6 / n:.0f})':>20}{m / o:>7.1f}x")


def run_story_writes(bin_dir: Path) -> None:
    exe = bin_dir / "bench_story_writes"
    if not exe.exists():
        print("story_writes: not built")
        return
    lines = subprocess.run([str(exe)], check=True, capture_output=True, text=True).stdout.split("\n")
    rows = [line.split() for line in lines[1:] if line.strip()]
    print("story_writes: a seeded story through the raw writer, batched and one operation at a time "
          "(ms; ns per run in brackets)")
    print(f"  {'runs':>8}{'batched':>18}{'one at a time':>22}{'ratio':>8}")
    for runs, batched, single in rows:
        n, b, s = int(runs), float(batched), float(single)
        print(f"  {n:>8}{f'{b:.1f} ({b * 1e6 / n:.0f})':>18}{f'{s:.1f} ({s * 1e6 / n:.0f})':>22}{s / b:>7.1f}x")


def run_control_scan(bin_dir: Path) -> None:
    exe = bin_dir / "bench_control_scan"
    if not exe.exists():
        print("control_scan: not built")
        return
    lines = subprocess.run([str(exe)], check=True, capture_output=True, text=True).stdout.split("\n")
    rows = [line.split() for line in lines[1:] if line.strip()]
    print("control_scan: controls below 248 elements of 1024 namespace declarations each "
          "(ms; us per control in brackets)")
    print(f"  {'controls':>8}{'MB':>7}{'namespace-aware':>20}{'local-name':>18}{'source map':>20}")
    for controls, mb, find, scan, build in rows:
        n, f, s, b = int(controls), float(find), float(scan), float(build)
        print(f"  {n:>8}{float(mb):>7.1f}{f'{f:.1f} ({f * 1e3 / n:.1f})':>20}"
              f"{f'{s:.1f} ({s * 1e3 / n:.1f})':>18}{f'{b:.1f} ({b * 1e3 / n:.1f})':>20}")


def run_table_seeding(bin_dir: Path) -> None:
    exe = bin_dir / "bench_table_seeding"
    if not exe.exists():
        print("table_seeding: not built")
        return
    lines = subprocess.run([str(exe)], check=True, capture_output=True, text=True).stdout.split("\n")
    rows = [line.split() for line in lines[1:] if line.strip()]
    print("table_seeding: tables whose size a small file controls (ms; ns per cell in brackets; "
          "growth against the size before)")
    print(f"  {'shape':<16}{'cells':>8}{'time':>18}{'growth':>8}")
    previous = {}
    for shape, cells, ms in rows:
        n, t = int(cells), float(ms)
        growth = f"{t / previous[shape]:.1f}x" if shape in previous else ""
        previous[shape] = t
        print(f"  {shape:<16}{n:>8}{f'{t:.1f} ({t * 1e6 / n:.0f})':>18}{growth:>8}")


def per_paragraph(ms: float, n: int) -> str:
    """A time in milliseconds with its nanoseconds per paragraph in brackets."""
    return f"{ms:.0f} ({ms * 1e6 / n:.0f})"


def long_document_rows(exe: Path, sizes: list) -> list:
    """The rows a benchmark prints, after its header line, for open_read's long document at each size."""
    sys.path.insert(0, str(Path(__file__).resolve().parent))
    import open_read
    with tempfile.TemporaryDirectory() as tmp:
        paths = []
        for n in sizes:
            path = os.path.join(tmp, f"long_{n}.docx")
            open_read.build_package(path, n)
            paths.append(path)
        lines = subprocess.run([str(exe), *paths], check=True, capture_output=True, text=True).stdout.split("\n")
    return [line.split() for line in lines[1:] if line.strip()]


def run_document_seeding(bin_dir: Path) -> None:
    exe = bin_dir / "bench_document_seeding"
    if not exe.exists():
        print("document_seeding: not built")
        return
    sizes = [100_000, 200_000, 400_000]
    rows = long_document_rows(exe, sizes)
    print("document_seeding: the long document opened, seeded and turned into insertion lists "
          "(ms; ns per paragraph in brackets)")
    print(f"  {'paragraphs':>10}{'MB':>7}{'stories':>9}{'open':>16}{'seeding':>16}{'insertions':>16}{'seed/open':>11}")
    for n, (size, stories, o, s, i) in zip(sizes, rows):
        o, s, i = float(o), float(s), float(i)
        print(f"  {n:>10}{int(size) / 1e6:>7.1f}{int(stories):>9}{per_paragraph(o, n):>16}"
              f"{per_paragraph(s, n):>16}{per_paragraph(i, n):>16}{s / o:>10.1f}x")
    # A table-heavy body: one table of 2,000, 4,000 and 8,000 rows of five one-paragraph cells.
    sys.path.insert(0, str(Path(__file__).resolve().parent))
    import open_read
    table_rows = [2_000, 4_000, 8_000]
    with tempfile.TemporaryDirectory() as tmp:
        paths = []
        for n in table_rows:
            path = os.path.join(tmp, f"table_{n}.docx")
            open_read.build_table_package(path, n, 5)
            paths.append(path)
        lines = subprocess.run([str(exe), *paths], check=True, capture_output=True, text=True).stdout.split("\n")
    print("  one table of five one-paragraph cells a row (ms; ns per cell in brackets)")
    print(f"  {'cells':>10}{'MB':>7}{'stories':>9}{'open':>16}{'seeding':>16}{'insertions':>16}{'seed/open':>11}")
    for n, row in zip(table_rows, [line.split() for line in lines[1:] if line.strip()]):
        size, stories, o, s, i = row
        o, s, i, cells = float(o), float(s), float(i), 5 * n
        print(f"  {cells:>10}{int(size) / 1e6:>7.1f}{int(stories):>9}{per_paragraph(o, cells):>16}"
              f"{per_paragraph(s, cells):>16}{per_paragraph(i, cells):>16}{s / o:>10.1f}x")


def run_export_session(bin_dir: Path) -> None:
    exe = bin_dir / "bench_export_session"
    if not exe.exists():
        print("export_session: not built")
        return
    sizes = [100_000, 200_000, 400_000]
    rows = long_document_rows(exe, sizes)
    print("export_session: the long document's session beside the bare writing of its seeded stories "
          "(ms; ns per paragraph in brackets)")
    print(f"  {'paragraphs':>10}{'stories':>9}{'seeding':>16}{'bare write':>16}{'session':>16}{'drop':>16}"
          f"{'session/write':>15}")
    for n, (stories, s, w, o, d) in zip(sizes, rows):
        s, w, o, d = float(s), float(w), float(o), float(d)
        print(f"  {n:>10}{int(stories):>9}{per_paragraph(s, n):>16}{per_paragraph(w, n):>16}"
              f"{per_paragraph(o, n):>16}{per_paragraph(d, n):>16}{o / w:>14.2f}x")


def run_structured_export(bin_dir: Path) -> None:
    exe = bin_dir / "bench_structured_export"
    if not exe.exists():
        print("structured_export: not built")
        return
    sizes = [100_000, 200_000, 400_000]
    rows = long_document_rows(exe, sizes)
    print("structured_export: the long document's export of every story beside its session "
          "(ms; ns per paragraph in brackets)")
    print(f"  {'paragraphs':>10}{'stories':>9}{'session':>16}{'export':>16}{'export/session':>16}")
    for n, (stories, s, e) in zip(sizes, rows):
        s, e = float(s), float(e)
        print(f"  {n:>10}{int(stories):>9}{per_paragraph(s, n):>16}{per_paragraph(e, n):>16}"
              f"{e / s:>15.2f}x")


def run_export_walk(bin_dir: Path) -> None:
    exe = bin_dir / "bench_export_walk"
    if not exe.exists():
        print("export_walk: not built")
        return
    sizes = [100_000, 200_000, 400_000]
    rows = long_document_rows(exe, sizes)
    print("export_walk: the long document's export assembled from an open session, and its "
          "Markdown rendered (ms; ns per paragraph in brackets)")
    print(f"  {'paragraphs':>10}{'blocks':>9}{'assemble':>16}{'markdown':>16}")
    for n, (blocks, assembled, rendered) in zip(sizes, rows):
        print(f"  {n:>10}{int(blocks):>9}{per_paragraph(float(assembled), n):>16}"
              f"{per_paragraph(float(rendered), n):>16}")


# Node's String(x) over the doubles whose bits are in argv[1], one hex word a line: the best of
# five timed loops, then every text into argv[2] for the comparison.
NODE_NUMBER_SCRIPT = r"""
const fs = require('fs');
const lines = fs.readFileSync(process.argv[1], 'utf8').trim().split('\n');
const xs = new Float64Array(lines.length);
const view = new DataView(new ArrayBuffer(8));
lines.forEach((h, i) => { view.setBigUint64(0, BigInt('0x' + h)); xs[i] = view.getFloat64(0); });
let best = Infinity, out = [];
for (let round = 0; round < 5; round++) {
  const texts = new Array(xs.length);
  const start = process.hrtime.bigint();
  for (let i = 0; i < xs.length; i++) texts[i] = String(xs[i]);
  best = Math.min(best, Number(process.hrtime.bigint() - start));
  out = texts;
}
fs.writeFileSync(process.argv[2], out.join('\n') + '\n');
console.log(best / xs.length);
"""


def ecmascript_from_repr(x: float) -> str:
    """Number::toString laid out from the shortest digits of Python's repr (no peer of its own)."""
    if x != x:
        return "NaN"
    if x in (float("inf"), float("-inf")):
        return "Infinity" if x > 0 else "-Infinity"
    if x == 0:
        return "0"
    sign = "-" if x < 0 else ""
    mant, _, exp = repr(abs(x)).partition("e")
    ip, _, fp = mant.partition(".")
    digits = (ip + fp).lstrip("0")
    n = len(ip) - (len(ip + fp) - len((ip + fp).lstrip("0"))) + (int(exp) if exp else 0)
    digits = digits.rstrip("0") or "0"
    k = len(digits)
    if k <= n <= 21:
        return sign + digits + "0" * (n - k)
    if 0 < n <= 21:
        return sign + digits[:n] + "." + digits[n:]
    if -6 < n <= 0:
        return sign + "0." + "0" * -n + digits
    e = n - 1
    m = digits[0] + ("." + digits[1:] if k > 1 else "")
    return f"{sign}{m}e{'+' if e >= 0 else '-'}{abs(e)}"


def run_xml_number(bin_dir: Path) -> None:
    exe = bin_dir / "bench_xml_number"
    if not exe.exists():
        print("xml_number: not built")
        return
    with tempfile.TemporaryDirectory() as tmp:
        bits, ours_texts, peer_texts = (os.path.join(tmp, n) for n in ("bits", "ours", "peer"))
        out = subprocess.run([str(exe), bits, ours_texts], check=True, capture_output=True, text=True).stdout.split()
        count, ours_ns = int(out[1]), float(out[3])
        node = shutil.which("node")
        if node:
            peer = "node String(x)"
            peer_ns = float(subprocess.run([node, "-e", NODE_NUMBER_SCRIPT, bits, peer_texts], check=True,
                                           capture_output=True, text=True).stdout)
            with open(peer_texts) as f:
                theirs = f.read().split()
        else:
            peer = "python repr laid out"
            with open(bits) as f:
                xs = [struct.unpack("<d", struct.pack("<Q", int(h, 16)))[0] for h in f.read().split()]
            theirs = []
            peer_ns = best(lambda: theirs.__setitem__(slice(None), [ecmascript_from_repr(x) for x in xs]), 3)
            peer_ns = peer_ns * 1e9 / len(xs)
        with open(ours_texts) as f:
            ours = f.read().split()
    differ = sum(1 for a, b in zip(ours, theirs) if a != b) + abs(len(ours) - len(theirs))
    print(f"xml_number: format_xml_number over {count:,} doubles (ns per value, lower is better)")
    print(f"  {'ours':>10}{peer:>26}{'texts that differ':>20}")
    print(f"  {ours_ns:>10.1f}{peer_ns:>26.1f}{differ:>20}")


NODE_INTL_SCRIPT = r"""
const fs = require('fs');
const lines = fs.readFileSync(process.argv[1], 'utf8').trim().split('\n');
const xs = new Float64Array(lines.length);
const view = new DataView(new ArrayBuffer(8));
lines.forEach((h, i) => { view.setBigUint64(0, BigInt('0x' + h)); xs[i] = view.getFloat64(0); });
const grouped = new Intl.NumberFormat('en-US', {minimumFractionDigits: 2, maximumFractionDigits: 2});
const percent = new Intl.NumberFormat('en-US', {style: 'percent', minimumFractionDigits: 1,
                                                maximumFractionDigits: 1, useGrouping: false});
const whole = new Intl.NumberFormat('en-US', {maximumFractionDigits: 0, useGrouping: false,
                                              signDisplay: 'never'});
const formats = [x => grouped.format(x), x => percent.format(x),
                 x => (x < 0 ? '(' + whole.format(x) + ')' : whole.format(x))];
const times = [];
formats.forEach((f, k) => {
  let best = Infinity, out = [];
  for (let round = 0; round < 3; round++) {
    const texts = new Array(xs.length);
    const start = process.hrtime.bigint();
    for (let i = 0; i < xs.length; i++) texts[i] = f(xs[i]);
    best = Math.min(best, Number(process.hrtime.bigint() - start));
    out = texts;
  }
  fs.writeFileSync(process.argv[2] + '.' + k, out.join('\n') + '\n');
  times.push(best / xs.length);
});
console.log(times.join(' '));
"""


def run_vml_picture_size(bin_dir: Path) -> None:
    exe = bin_dir / "bench_vml_picture_size"
    if not exe.exists():
        print("vml_picture_size: not built")
        return
    out = subprocess.run([str(exe)], check=True, capture_output=True, text=True).stdout.split()
    figures = dict(zip(out[0::2], out[1::2]))
    print(f"vml_picture_size: {figures['shapes']} unsized VML shapes of one 4 MB picture "
          "(microseconds per shape; the peer decodes the picture whole)")
    for kind in ("png", "jpeg"):
        ours, whole = float(figures[f"{kind}_ours_us"]), float(figures[f"{kind}_whole_us"])
        print(f"  {kind:>5}: ours {ours:.0f}, whole decode {whole:.0f} ({whole / ours:.1f}x)")


def run_drawing_shapes(bin_dir: Path) -> None:
    exe = bin_dir / "bench_drawing_shapes"
    if not exe.exists():
        print("drawing_shapes: not built")
        return
    print("drawing_shapes: grouped shapes with custom geometry (microseconds per shape)")
    for line in subprocess.run([str(exe)], check=True, capture_output=True, text=True).stdout.splitlines():
        figures = dict(zip(line.split()[0::2], line.split()[1::2]))
        print(f"  {figures['shapes']:>4} shapes: ordinary {float(figures['ordinary_us']):.1f}, "
              f"hostile {float(figures['hostile_us']):.0f}")


def run_diagram_reader(bin_dir: Path) -> None:
    exe = bin_dir / "bench_diagram_reader"
    if not exe.exists():
        print("diagram_reader: not built")
        return
    print("diagram_reader: diagrams read into group shapes (microseconds per diagram)")
    for line in subprocess.run([str(exe)], check=True, capture_output=True, text=True).stdout.splitlines():
        figures = dict(zip(line.split()[0::2], line.split()[1::2]))
        print(f"  {figures['diagrams']:>4} diagrams: ordinary {float(figures['ordinary_us']):.1f}, "
              f"one big layout {float(figures['big_layout_us']):.1f}, "
              f"one shared text {float(figures['shared_text_us']):.0f}")


def run_chart_number_format(bin_dir: Path) -> None:
    exe = bin_dir / "bench_chart_number_format"
    node = shutil.which("node")
    if not exe.exists() or not node:
        print("chart_number_format: " + ("not built" if not exe.exists() else "node missing"))
        return
    codes = ["#,##0.00", "0.0%", "0;(0)"]
    with tempfile.TemporaryDirectory() as tmp:
        bits, peer = os.path.join(tmp, "bits"), os.path.join(tmp, "peer")
        out = subprocess.run([str(exe), bits], check=True, capture_output=True, text=True).stdout.split("\n")
        ours_ns = [float(line.split()[5]) for line in out if line.startswith("code")]
        count = int(out[0].split()[3])
        peer_ns = [float(t) for t in subprocess.run([node, "-e", NODE_INTL_SCRIPT, bits, peer], check=True,
                                                    capture_output=True, text=True).stdout.split()]
        differ = []
        for k in range(3):
            with open(f"{bits}.{k}") as f:
                ours = f.read().split("\n")
            with open(f"{peer}.{k}") as f:
                theirs = f.read().split("\n")
            differ.append(sum(1 for a, b in zip(ours, theirs) if a != b) + abs(len(ours) - len(theirs)))
    print(f"chart_number_format: render_number_format over {count:,} values (ns per value, lower is better)")
    print(f"  {'code':>10}{'ours':>10}{'node Intl.NumberFormat':>26}{'ratio':>8}{'texts that differ':>20}")
    for code, a, b, d in zip(codes, ours_ns, peer_ns, differ):
        print(f"  {code:>10}{a:>10.1f}{b:>26.1f}{b / a:>7.1f}x{d:>20}")


def run_canonical_digest(bin_dir: Path) -> None:
    exe = bin_dir / "bench_canonical_digest"
    if not exe.exists():
        print("canonical_digest: not built")
        return
    lines = subprocess.run([str(exe)], check=True, capture_output=True, text=True).stdout.split("\n")
    rows = [line.split() for line in lines[1:] if line.strip()]
    print("canonical_digest: open without and with the digest (ms; digest input MB); flat ratio means linear")
    print(f"  {'paragraphs':>10}{'package MB':>12}{'open':>10}{'with digest':>14}{'input MB':>10}")
    for paragraphs, package_mb, plain, digest, input_mb in rows:
        print(f"  {paragraphs:>10}{package_mb:>12}{plain:>10}{digest:>14}{input_mb:>10}")


def run_chart_geometry(bin_dir: Path) -> None:
    exe = bin_dir / "bench_chart_geometry"
    if not exe.exists():
        print("chart_geometry: not built")
        return
    print(subprocess.run([str(exe)], check=True, capture_output=True, text=True).stdout, end="")


def run_chart_painting(bin_dir: Path) -> None:
    exe = bin_dir / "bench_chart_painting"
    if not exe.exists():
        print("chart_painting: not built")
        return
    print(subprocess.run([str(exe)], check=True, capture_output=True, text=True).stdout, end="")


def fonttools_outlines_per_second(path):
    """Glyphs per second of fontTools' recording pen over every glyph of the face, best of 3."""
    try:
        from fontTools.pens.recordingPen import RecordingPen
        from fontTools.ttLib import TTFont
    except ImportError:
        return None
    glyphset = TTFont(path).getGlyphSet()
    names = list(glyphset.keys())

    def draw_all():
        for name in names:
            glyphset[name].draw(RecordingPen())
    draw_all()  # fontTools parses each glyph on first use; time the drawing, as ours does
    return len(names) / best(draw_all, 3)


def run_font_store(bin_dir: Path) -> None:
    exe = bin_dir / "bench_font_store"
    if not exe.exists():
        print("font_store: not built")
        return
    out = subprocess.run([str(exe)], check=True, capture_output=True, text=True).stdout
    rows = [line.split() for line in out.splitlines()]
    if not rows or rows[0][0] != "outlines":
        print(out, end="")
        return
    glyphs, ours = int(rows[0][1]), float(rows[0][2])
    peer = fonttools_outlines_per_second("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
    print(f"font_store: outlines of every glyph of DejaVu Sans ({glyphs:,} glyphs, glyphs per second, higher is better)")
    print(f"  {'ours':>12}{'fontTools RecordingPen':>26}{'ratio':>8}")
    peer_text = f"{peer:>26,.0f}{ours / peer:>7.1f}x" if peer else f"{'fontTools missing':>26}"
    print(f"  {ours:>12,.0f}{peer_text}")
    print("font_store: face choice, mixed-script text, chain [DejaVu Sans Mono, DejaVu Sans], warm caches")
    print(f"  {'MB':>4}{'characters':>12}{'ns per character':>18}")
    for row in rows[1:]:
        print(f"  {row[1]:>4}{int(row[2]):>12,}{float(row[3]):>18.1f}")


PILLOW_SHAPING_SCRIPT = r"""
import sys, time
from PIL import ImageFont
runs = [(line[0], line[2:]) for line in open(sys.argv[1], encoding="utf-8").read().split("\n") if line]
font = ImageFont.truetype(sys.argv[2], 15, layout_engine=ImageFont.Layout.RAQM)
best = 1e300
for _ in range(3):
    start = time.perf_counter()
    for direction, text in runs:
        font.getlength(text, direction="rtl" if direction == "R" else "ltr")
    best = min(best, time.perf_counter() - start)
print(best)
"""


def run_raster_canvas(bin_dir: Path) -> None:
    exe = bin_dir / "bench_raster_canvas"
    if not exe.exists():
        print("raster_canvas: not built")
        return
    print(subprocess.run([str(exe)], check=True, capture_output=True, text=True).stdout, end="")


PILLOW_IMAGES_SCRIPT = r"""
import sys, time
from PIL import Image
best = {}
for path in sys.argv[1:]:
    times = []
    for _ in range(5):
        start = time.perf_counter()
        page = Image.new("RGBA", (800, 600), "white")
        with Image.open(path) as im:
            page.paste(im.convert("RGBA").resize((600, 450), Image.Resampling.BICUBIC), (100, 75))
        times.append(time.perf_counter() - start)
    print(min(times) * 1e3)
"""


def raster_image_files(folder: str) -> list:
    """A photograph-like picture (smooth light, fine noise) as JPEG and PNG, and the PNG at 2x and
    4x the pixels."""
    from PIL import Image

    def picture(w, h):
        light = Image.linear_gradient("L").resize((w, h))
        noise = Image.effect_noise((w, h), 40)
        return Image.merge("RGB", (light, noise, light.transpose(Image.Transpose.FLIP_LEFT_RIGHT)))

    paths = [os.path.join(folder, name) for name in ("photo.jpg", "photo.png", "p2x.png", "p4x.png")]
    base = picture(2000, 1500)
    base.save(paths[0], quality=90)
    base.save(paths[1])
    picture(2828, 2121).save(paths[2])
    picture(4000, 3000).save(paths[3])
    return paths


def run_raster_images(bin_dir: Path) -> None:
    exe = bin_dir / "bench_raster_images"
    if not exe.exists():
        print("raster_images: not built")
        return
    with tempfile.TemporaryDirectory() as tmp:
        try:
            jpg, png, png2, png4 = raster_image_files(tmp)
        except ImportError:
            print("raster_images: Pillow is not installed")
            return
        out = subprocess.run([str(exe), jpg, png, png, png2, png4], check=True, capture_output=True, text=True).stdout
        pillow = [float(v) for v in subprocess.run([sys.executable, "-c", PILLOW_IMAGES_SCRIPT, jpg, png], check=True,
                                                   capture_output=True, text=True).stdout.split()]
    rows = [line.split() for line in out.splitlines()]
    for (_, fmt, cold, warm), theirs in zip([r for r in rows if r[0] == "draw"], pillow):
        cold, warm = float(cold), float(warm)
        print(f"raster_images {fmt} 2000x1500 into 600x450: cold {cold:.1f} ms, warm {warm:.1f} ms "
              f"(cold/warm {cold / warm:.1f}x); Pillow open+resize+paste {theirs:.1f} ms "
              f"(our speed {theirs / cold:.2f}x Pillow's)")
    for _, scale, pixels, ms, ns in [r for r in rows if r[0] == "decode"]:
        print(f"raster_images png decode {scale}: {int(pixels):,} px in {float(ms):.1f} ms, {float(ns):.2f} ns/px")
    for _, fmt, peak, rgba in [r for r in rows if r[0] == "peak"]:
        print(f"raster_images {fmt} decode peak {int(peak) / 1024:.1f} MiB beside RGBA8 {int(rgba) / 1024:.1f} MiB "
              f"({int(peak) / max(1, int(rgba)):.2f}x)")
def run_raster_shapes(bin_dir: Path) -> None:
    exe = bin_dir / "bench_raster_shapes"
    if not exe.exists():
        print("raster_shapes: not built")
        return
    print(subprocess.run([str(exe)], check=True, capture_output=True, text=True).stdout, end="")


def run_text_shaping(bin_dir: Path) -> None:
    exe = bin_dir / "bench_text_shaping"
    if not exe.exists():
        print("text_shaping: not built")
        return
    with tempfile.TemporaryDirectory() as tmp:
        runs = os.path.join(tmp, "runs.txt")
        out = subprocess.run([str(exe), runs], check=True, capture_output=True, text=True).stdout
        rows = [line.split() for line in out.splitlines() if line.startswith("shaping ")]
        if not rows:
            print(out, end="")
            return
        pillow = None
        try:
            seconds = float(subprocess.run([sys.executable, "-c", PILLOW_SHAPING_SCRIPT, runs,
                                            "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"],
                                           check=True, capture_output=True, text=True).stdout)
            pillow = int(rows[0][3]) / seconds
        except (subprocess.CalledProcessError, ValueError):
            pass
    print("text_shaping: 100,000 words run by run (Latin, Hebrew and Arabic paragraphs), DejaVu Sans, "
          "glyphs per second, higher is better")
    print(f"  {'corpus':>6}{'glyphs':>11}{'ours warm':>13}{'HarfBuzz':>12}{'ratio':>7}"
          f"{'new runs':>10}{'ours cold':>12}{'HarfBuzz':>12}{'ratio':>7}")
    for r in rows:
        warm, direct, cold, direct_new = float(r[4]), float(r[5]), float(r[8]), float(r[9])
        print(f"  {r[1] + 'x':>6}{int(r[3]):>11,}{warm:>13,.0f}{direct:>12,.0f}{warm / direct:>6.1f}x"
              f"{int(r[6]):>10,}{cold:>12,.0f}{direct_new:>12,.0f}{cold / direct_new:>6.2f}x")
    if pillow:
        print(f"  Pillow ImageFont.getlength (raqm), the 1x runs in a child process: {pillow:,.0f} glyphs per second "
              f"(ours warm {float(rows[0][4]) / pillow:.1f}x)")
    else:
        print("  Pillow with raqm is not installed: no peer figure")


def run_zip_writer(bin_dir: Path) -> None:
    exe = bin_dir / "bench_zip_writer"
    if not exe.exists():
        print("zip_writer: not built")
        return
    import io
    import zipfile
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "ours.zip")
        out = subprocess.run([str(exe), path], check=True, capture_output=True, text=True).stdout.split()
        ours = dict(zip(out[0::2], out[1::2]))
        with zipfile.ZipFile(path) as z:
            parts = [(i.filename, z.read(i)) for i in z.infolist()]
    total = sum(len(b) for _, b in parts)

    def peer_write():
        buffer = io.BytesIO()
        with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
            for name, data in parts:
                z.writestr(name, data)
        peer_write.size = buffer.tell()

    peer = total / 1e6 / best(peer_write, 3)
    print(f"zip_writer: {ours['input_mb']} MB of parts deflated at level 6 "
          f"(MB/s; archive bytes in brackets)")
    print(f"  ours {ours['mb_per_s']} ({ours['archive_bytes']}), "
          f"python zipfile {peer:.1f} ({peer_write.size})")


def run_bidi_levels(bin_dir: Path) -> None:
    exe = bin_dir / "bench_bidi_levels"
    if not exe.exists():
        print("bidi_levels: not built")
        return
    print(subprocess.run([str(exe)], check=True, capture_output=True, text=True).stdout, end="")


def run_build_input(bin_dir: Path) -> None:
    exe = bin_dir / "bench_build_input"
    if not exe.exists():
        print("build_input: not built")
        return
    print("build_input: runs, paragraph blocks, measures, drawing blocks, tables, charts and whole inputs read from"
          " the builder's normalised value"
          " beside the text reader (MB/s of the compact text)")
    print(subprocess.run([str(exe)], check=True, capture_output=True, text=True).stdout, end="")


def run_layout_encode(bin_dir: Path) -> None:
    exe = bin_dir / "bench_layout_encode"
    if not exe.exists():
        print("layout_encode: not built")
        return
    print(subprocess.run([str(exe)], check=True, capture_output=True, text=True).stdout, end="")


def run_layout_build(bin_dir: Path) -> None:
    exe = bin_dir / "bench_layout_build"
    if not exe.exists():
        print("layout_build: not built")
        return
    print(subprocess.run([str(exe)], check=True, capture_output=True, text=True).stdout, end="")


def run_python_benches() -> None:
    # Benchmarks of the installed module run in the interpreter that runs this script (the
    # project's .venv under `make bench`), each printing its own comparison. Names starting with
    # an underscore are their shared helpers.
    here = Path(__file__).resolve().parent
    for script in sorted(here.glob("*.py")):
        if script.name != Path(__file__).name and not script.name.startswith("_"):
            subprocess.run([sys.executable, str(script)], check=True)


def main():
    bench_dir = sys.argv[1] if len(sys.argv) > 1 else "build/release/bench"
    json_throughput(bench_dir)
    structured_content(bench_dir)
    run_layout_input(Path(bench_dir))
    run_layout_envelope(Path(bench_dir))
    run_pagination(Path(bench_dir))
    run_pagination_envelopes(Path(bench_dir))
    run_build_input(Path(bench_dir))
    run_layout_encode(Path(bench_dir))
    run_layout_build(Path(bench_dir))
    run_xml_parse(Path(bench_dir))
    run_content_writers(Path(bench_dir))
    run_styles_numbering(Path(bench_dir))
    run_crdt_text(Path(bench_dir))
    run_story_writes(Path(bench_dir))
    run_control_scan(Path(bench_dir))
    run_table_seeding(Path(bench_dir))
    run_document_seeding(Path(bench_dir))
    run_export_session(Path(bench_dir))
    run_structured_export(Path(bench_dir))
    run_export_walk(Path(bench_dir))
    run_xml_number(Path(bench_dir))
    run_chart_number_format(Path(bench_dir))
    run_canonical_digest(Path(bench_dir))
    run_zip_writer(Path(bench_dir))
    run_chart_geometry(Path(bench_dir))
    run_chart_painting(Path(bench_dir))
    run_font_store(Path(bench_dir))
    run_text_shaping(Path(bench_dir))
    run_raster_canvas(Path(bench_dir))
    run_raster_images(Path(bench_dir))
    run_raster_shapes(Path(bench_dir))
    run_vml_picture_size(Path(bench_dir))
    run_drawing_shapes(Path(bench_dir))
    run_diagram_reader(Path(bench_dir))
    run_bidi_levels(Path(bench_dir))
    run_python_benches()


if __name__ == "__main__":
    main()
