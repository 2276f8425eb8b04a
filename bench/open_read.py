#!/usr/bin/env python3
"""Opening and reading a long document: our Document.open_path, `text` and every paragraph's
text from `paragraphs()`, beside python-docx's Document(path) with the text of every body
paragraph and every table cell, on the same generated file, each side in a fresh process.

The document: about 100,000 paragraphs with formatted runs, a table every 100 paragraphs (4 x 3
cells, one with a nested table), and a section break now and then."""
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


def build_package(path, paragraphs):
    rng = random.Random(7)
    body = io.StringIO()
    body.write('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
               f'<w:document xmlns:w="{W}" xmlns:r="{R}" xmlns:w14="{W14}"><w:body>')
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
    body.write('<w:sectPr><w:pgSz w:w="15840" w:h="12240" w:orient="landscape"/></w:sectPr>'
               "</w:body></w:document>")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", CONTENT_TYPES)
        z.writestr("_rels/.rels",
                   f'<Relationships xmlns="{PKG}"><Relationship Id="rId1" Type="{R}/officeDocument"'
                   ' Target="word/document.xml"/></Relationships>')
        z.writestr("word/document.xml", body.getvalue())


# Each side runs in its own interpreter, so the peak of one does not hide the other's.
MEASURE = r"""
import json, resource, sys, time
kind, path, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
if kind == "ours":
    import _quillmere_docx as qd
    def read(path):
        doc = qd.Document.open_path(path)
        opened = time.perf_counter()
        text = doc.text
        texts = [p.text for p in doc.paragraphs()]
        return len(texts), opened
else:
    import docx
    def read(path):
        doc = docx.Document(path)
        opened = time.perf_counter()
        texts = [p.text for p in doc.paragraphs]
        cells = [c.text for t in doc.tables for row in t.rows for c in row.cells]
        return len(texts) + len(cells), opened
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
best = None
for _ in range(runs):
    start = time.perf_counter()
    texts, opened = read(path)
    elapsed = time.perf_counter() - start
    if best is None or elapsed < best[0]:
        best = (elapsed, opened - start)
after = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
print(json.dumps({"seconds": best[0], "open_seconds": best[1], "texts": texts,
                  "peak_kib": after, "peak_growth_kib": after - before}))
"""


def measure(kind, path, runs):
    return fresh_process.measure(MEASURE, kind, path, runs)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--paragraphs", type=int, default=100_000)
    ap.add_argument("--runs", type=int, default=3)
    args = ap.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "long.docx")
        build_package(path, args.paragraphs)
        size_mb = os.path.getsize(path) / 1e6
        print(f"open_read: {size_mb:.1f} MB package, {args.paragraphs} body paragraphs and "
              f"{args.paragraphs // 100} tables; open, then every paragraph's text; "
              f"best of {args.runs}")
        ours = measure("ours", path, args.runs)
        peer = measure("peer", path, args.runs)
        for name, r in [("quillmere_docx open + text + paragraphs()", ours),
                        ("python-docx Document + paragraphs + cells", peer)]:
            print(f"  {name:<44} {r['seconds'] * 1000:9.1f} ms (open {r['open_seconds'] * 1000:.1f})"
                  f"   {r['texts']:>7} texts   peak {r['peak_kib'] / 1024:7.1f} MiB "
                  f"(+{r['peak_growth_kib'] / 1024:.1f})")
        print(f"  ratio: ours is {peer['seconds'] / ours['seconds']:.1f}x python-docx's speed")


if __name__ == "__main__":
    main()
