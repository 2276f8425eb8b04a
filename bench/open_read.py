#!/usr/bin/env python3
"""Opening and reading documents beside python-docx, each side in a fresh process.

1. A long document: our Document.open_path, `text` and every paragraph's text from
   `paragraphs()`, beside python-docx's Document(path) with the text of every body paragraph and
   every table cell. Both the wall time of the whole process (interpreter start, imports, open,
   reading, freeing, exit) and the time inside it, both peaks (the child's own high-water mark),
   the ratios, and our open's phases (inflate, read, finish; views is `text` and the paragraphs'
   texts). The document: about 100,000 paragraphs with formatted runs, a table every 100
   paragraphs (4 x 3 cells, one with a nested table), and a section break now and then.
2. The same at 1x, 2x and 4x the paragraphs, ours alone: flat per-paragraph figures mean linear.
3. Two shapes reported slow with python-docx: the cell texts of one 9,000 x 10 table, and the
   section of every paragraph in a document of 470 sections and 31,723 paragraphs (python-docx
   iterates the sections and each one's inner content, as its users do; we iterate our section
   views). Open and reading, in process. Beside them, the cell texts of every table in a
   document of 3,000 small tables whose runs carry formatting (the long document's tables alone).
4. A one-paragraph document written by python-docx (its default template carries a large styles
   part): our open time and the memory the opened document holds (malloc's count of bytes in
   use, before and after the open)."""
import argparse
import io
import os
import random
import tempfile
import zipfile

import _fresh_process as fresh_process

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
W14 = "http://schemas.microsoft.com/office/word/2010/wordml"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"

CONTENT_TYPES = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-'
    'officedocument.wordprocessingml.document.main+xml"/></Types>')

WORDS = ["lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing", "élit", "sed",
         "eiusmod", "tempor", "&quot;quoted&quot;", "incididunt", "labore", "magna", "aliqua"]
RUN_PROPERTIES = ["", "<w:b/>", "<w:i/>", '<w:sz w:val="24"/>', '<w:u w:val="single"/>',
                  '<w:rFonts w:ascii="Arial" w:hAnsi="Arial"/><w:color w:val="C0102A"/>']


def paragraph(rng, ordinal, style=None):
    ppr = f'<w:pPr><w:pStyle w:val="{style}"/><w:jc w:val="both"/></w:pPr>' if style else ""
    runs = []
    for _ in range(rng.randint(1, 4)):
        props = rng.choice(RUN_PROPERTIES)
        text = " ".join(rng.choice(WORDS) for _ in range(rng.randint(2, 10)))
        rpr = f"<w:rPr>{props}</w:rPr>" if props else ""
        runs.append(f'<w:r>{rpr}<w:t xml:space="preserve">{text} </w:t></w:r>')
    return f'<w:p w14:paraId="{ordinal + 1:08X}">{ppr}{"".join(runs)}</w:p>'


def table(rng, ordinal, nested):
    rows = []
    for r in range(4):
        cells = []
        for c in range(3):
            inner = paragraph(rng, ordinal + 3 * r + c)
            if nested and r == 1 and c == 1:
                inner += ('<w:tbl><w:tr><w:tc><w:p><w:r><w:t>nested</w:t></w:r></w:p></w:tc>'
                          '</w:tr></w:tbl><w:p/>')
            cells.append(f'<w:tc><w:tcPr><w:tcW w:w="2880" w:type="dxa"/></w:tcPr>{inner}</w:tc>')
        rows.append(f"<w:tr>{''.join(cells)}</w:tr>")
    grid = '<w:gridCol w:w="2880"/>' * 3
    return f"<w:tbl><w:tblGrid>{grid}</w:tblGrid>{''.join(rows)}</w:tbl>"


def write_package(path, body):
    """A package of `body` (the children of w:body) and the three parts it needs; returns the
    size of its main part."""
    document = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
                f'<w:document xmlns:w="{W}" xmlns:r="{R}" xmlns:w14="{W14}"><w:body>'
                f"{body}</w:body></w:document>").encode()
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", CONTENT_TYPES)
        z.writestr("_rels/.rels",
                   f'<Relationships xmlns="{PKG}"><Relationship Id="rId1" Type="{R}/officeDocument"'
                   ' Target="word/document.xml"/></Relationships>')
        z.writestr("word/document.xml", document)
    return len(document)


def build_package(path, paragraphs):
    rng = random.Random(7)
    body = io.StringIO()
    ordinal = 0
    for i in range(paragraphs):
        style = "Heading1" if i % 50 == 0 else None
        body.write(paragraph(rng, ordinal, style))
        ordinal += 1
        if i % 100 == 99:
            body.write(table(rng, ordinal, nested=i % 1000 == 999))
            ordinal += 12
        if i % 20000 == 19999:
            body.write('<w:p><w:pPr><w:sectPr><w:pgSz w:w="12240" w:h="15840"/></w:sectPr>'
                       '</w:pPr></w:p>')
    body.write('<w:sectPr><w:pgSz w:w="15840" w:h="12240" w:orient="landscape"/></w:sectPr>')
    return write_package(path, body.getvalue())


def build_table_package(path, rows, columns):
    grid = '<w:gridCol w:w="900"/>' * columns
    body = io.StringIO()
    body.write(f"<w:tbl><w:tblGrid>{grid}</w:tblGrid>")
    for r in range(rows):
        body.write("<w:tr>")
        for c in range(columns):
            body.write(f"<w:tc><w:p><w:r><w:t>r{r} c{c}</w:t></w:r></w:p></w:tc>")
        body.write("</w:tr>")
    body.write("</w:tbl><w:p/><w:sectPr/>")
    return write_package(path, body.getvalue())


def build_tables_package(path, tables):
    rng = random.Random(7)
    body = "".join(table(rng, 12 * k, nested=False) for k in range(tables))
    return write_package(path, body + "<w:p/><w:sectPr/>")


def build_sections_package(path, sections, paragraphs):
    # Each section but the last ends with a paragraph carrying its properties.
    ends = {(k + 1) * paragraphs // sections - 1 for k in range(sections - 1)}
    body = io.StringIO()
    for i in range(paragraphs):
        ppr = '<w:pPr><w:sectPr><w:pgSz w:w="12240" w:h="15840"/></w:sectPr></w:pPr>' if i in ends else ""
        body.write(f"<w:p>{ppr}<w:r><w:t>paragraph {i}</w:t></w:r></w:p>")
    body.write('<w:sectPr><w:pgSz w:w="12240" w:h="15840"/></w:sectPr>')
    return write_package(path, body.getvalue())


# One open and read per process, so that the process's wall time and peak are those of one read.
# Past the default document size the count limits are raised ("raised"): the larger rows
# measure reading, not refusing. The figures are printed as a Python literal: importing the json
# module would add its own milliseconds to the whole process of either side.
READ = r"""
import sys, time
kind, path = sys.argv[1], sys.argv[2]
limits = None
if len(sys.argv) > 3 and sys.argv[3] == "raised":
    limits = RAISED_LIMITS
started = time.perf_counter()
phases = None
if kind == "ours":
    import _quillmere_docx as qd
    imported = time.perf_counter()
    base_kib = peak_kib()
    doc = qd.Document.open_path(path, limits=limits)
    opened = time.perf_counter()
    text = doc.text
    texts = [p.text for p in doc.paragraphs()]
    read = time.perf_counter()
    hook = getattr(qd, "_open_phase_times_for_tests", None)
    phases = hook(doc) if hook else None
    count = len(texts)
    del doc, text, texts
else:
    import docx
    imported = time.perf_counter()
    base_kib = peak_kib()
    doc = docx.Document(path)
    opened = time.perf_counter()
    texts = [p.text for p in doc.paragraphs]
    cells = [c.text for t in doc.tables for row in t.rows for c in row.cells]
    read = time.perf_counter()
    count = len(texts) + len(cells)
    del doc, texts, cells
freed = time.perf_counter()
print(repr({"import_seconds": imported - started, "open_seconds": opened - imported,
            "views_seconds": read - opened, "free_seconds": freed - read,
            "seconds": read - imported, "texts": count, "phases": phases,
            "peak_kib": peak_kib(), "base_kib": base_kib}))
"""

SHAPE = r"""
import json, sys, time
kind, shape, path = sys.argv[1], sys.argv[2], sys.argv[3]
if kind == "ours":
    import _quillmere_docx as qd
    start = time.perf_counter()
    doc = qd.Document.open_path(path)
    if shape == "table":
        found = [c.text for row in doc.tables()[0].rows for c in row.cells]
    elif shape == "tables":
        found = [c.text for t in doc.tables() for row in t.rows for c in row.cells]
    else:
        found = [i for i, s in enumerate(doc.sections()) for p in s.paragraphs]
else:
    import docx
    from docx.text.paragraph import Paragraph
    start = time.perf_counter()
    doc = docx.Document(path)
    if shape == "table":
        found = [c.text for row in doc.tables[0].rows for c in row.cells]
    elif shape == "tables":
        found = [c.text for t in doc.tables for row in t.rows for c in row.cells]
    else:
        found = [i for i, s in enumerate(doc.sections) for block in s.iter_inner_content()
                 if isinstance(block, Paragraph)]
elapsed = time.perf_counter() - start
print(json.dumps({"seconds": elapsed, "count": len(found),
                  "sections": (max(found) + 1) if shape == "sections" and found else None,
                  "peak_kib": peak_kib()}))
"""

SMALL = r"""
import json, sys, time
import _quillmere_docx as qd
path, runs = sys.argv[1], int(sys.argv[2])
times = []
for _ in range(runs + 1):
    start = time.perf_counter()
    doc = qd.Document.open_path(path)
    times.append(time.perf_counter() - start)
    del doc
times = sorted(times[1:])  # the first open pays for the module's first use
before = malloc_in_use()
doc = qd.Document.open_path(path)
held = malloc_in_use() - before
print(json.dumps({"best_seconds": times[0], "median_seconds": times[len(times) // 2],
                  "held_bytes": held, "peak_kib": peak_kib()}))
"""


def ms(seconds):
    return f"{seconds * 1000:.1f} ms"


def mib(kib):
    return f"{kib / 1024:.1f} MiB"


def long_document(tmp, runs, paragraphs):
    path = os.path.join(tmp, "long.docx")
    main_bytes = build_package(path, paragraphs)
    print(f"open_read: a {os.path.getsize(path) / 1e6:.1f} MB package ({main_bytes / 1e6:.1f} MB "
          f"word/document.xml), {paragraphs} body paragraphs and {paragraphs // 100} tables; open, "
          f"then every paragraph's text; each side in a fresh process, best of {runs}")
    ours = fresh_process.best_of(runs, READ, "ours", path)
    peer = fresh_process.best_of(runs, READ, "peer", path)
    print(f"  {'':<44}{'process':>11}{'in process':>12}{'open':>11}{'texts':>9}{'peak':>12}")
    for name, r in [("quillmere_docx open + text + paragraphs()", ours),
                    ("python-docx Document + paragraphs + cells", peer)]:
        print(f"  {name:<44}{ms(r['process_seconds']):>11}{ms(r['seconds']):>12}"
              f"{ms(r['open_seconds']):>11}{r['texts']:>9}{mib(r['peak_kib']):>12}")
    print(f"  ratio: ours is {peer['process_seconds'] / ours['process_seconds']:.1f}x python-docx's "
          f"speed over the whole process ({peer['seconds'] / ours['seconds']:.1f}x in process); "
          f"our peak is {ours['peak_kib'] / peer['peak_kib']:.2f} of python-docx's "
          f"(the goals: 30x, and at most 0.33)")
    phases = ours["phases"]
    if phases:
        rest = ours["open_seconds"] - sum(phases.values())
        print(f"  our phases: inflate {ms(phases['inflate'])}, read {ms(phases['read'])}, "
              f"finish {ms(phases['finish'])}, rest of the open {ms(rest)}, "
              f"views {ms(ours['views_seconds'])}; freeing {ms(ours['free_seconds'])}, "
              f"import {ms(ours['import_seconds'])}")
    else:
        print(f"  our phases: not available (the module has no test hooks); "
              f"views {ms(ours['views_seconds'])}")
    return ours


def scaling(tmp, runs, paragraphs, first):
    print(f"open_read scaling, ours alone, best of {runs}: flat per-paragraph figures mean linear "
          f"(the peak's growth is over the interpreter with the module imported)")
    print(f"  {'paragraphs':>10}{'process':>11}{'in process':>12}{'peak':>12}"
          f"{'us/paragraph':>14}{'KiB/paragraph':>15}")
    for factor in (1, 2, 4):
        n = paragraphs * factor
        if factor == 1 and first is not None:
            r = first
        else:
            path = os.path.join(tmp, f"long{factor}.docx")
            build_package(path, n)
            r = fresh_process.best_of(runs, READ, "ours", path, "raised")
            os.unlink(path)
        print(f"  {n:>10}{ms(r['process_seconds']):>11}{ms(r['seconds']):>12}{mib(r['peak_kib']):>12}"
              f"{r['seconds'] * 1e6 / n:>14.2f}{(r['peak_kib'] - r['base_kib']) / n:>15.3f}")


def shape(tmp, runs, name, title, build, peer_timeout):
    path = os.path.join(tmp, f"{name}.docx")
    build(path)
    ours = fresh_process.best_of(runs, SHAPE, "ours", name, path)
    try:
        # python-docx runs once: its time dwarfs any noise, and some shapes take minutes.
        peer = fresh_process.run(SHAPE, "peer", name, path, timeout=peer_timeout)
    except fresh_process.TimedOut:
        peer = None
    print(f"  {title:<58}{ms(ours['seconds']):>11}", end="")
    if peer is None:
        stopped, ratio = f"over {peer_timeout:.0f} s", f"> {peer_timeout / ours['seconds']:.0f}x"
        print(f"{stopped:>14}{ratio:>9}   ({ours['count']} found; python-docx stopped)")
    else:
        same = "" if peer["count"] == ours["count"] else f", python-docx found {peer['count']}"
        print(f"{ms(peer['seconds']):>14}{peer['seconds'] / ours['seconds']:>8.0f}x   "
              f"({ours['count']} found{same})")


def small_document(tmp, runs):
    import docx
    path = os.path.join(tmp, "one-paragraph.docx")
    d = docx.Document()
    d.add_paragraph("One paragraph written by python-docx.")
    d.save(path)
    r = fresh_process.run(SMALL, path, runs)
    print(f"one-paragraph document written by python-docx ({os.path.getsize(path) / 1e3:.1f} kB "
          f"package): our open best {ms(r['best_seconds'])}, median {ms(r['median_seconds'])} of "
          f"{runs}; the opened document holds {r['held_bytes'] / 1e6:.3f} MB")


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--paragraphs", type=int, default=100_000)
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--peer-timeout", type=float, default=60,
                    help="seconds python-docx may take on one shape before it is stopped")
    ap.add_argument("--no-scaling", action="store_true", help="skip the 2x and 4x rows")
    args = ap.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        first = long_document(tmp, args.runs, args.paragraphs)
        if not args.no_scaling:
            scaling(tmp, args.runs, args.paragraphs, first)
        print(f"shapes reported slow with python-docx: open and read, in process (ours best of "
              f"{args.runs}, python-docx once; the goal: 100x)")
        print(f"  {'':<58}{'ours':>11}{'python-docx':>14}{'ratio':>9}")
        shape(tmp, args.runs, "table", "cell texts of one 9,000 x 10 table",
              lambda p: build_table_package(p, 9000, 10), args.peer_timeout)
        shape(tmp, args.runs, "sections", "section of every paragraph, 470 sections, 31,723 paragraphs",
              lambda p: build_sections_package(p, 470, 31_723), args.peer_timeout)
        shape(tmp, args.runs, "tables", "cell texts of 3,000 4 x 3 tables of formatted runs",
              lambda p: build_tables_package(p, 3000), args.peer_timeout)
        small_document(tmp, 50)


if __name__ == "__main__":
    main()
