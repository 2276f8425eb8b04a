#!/usr/bin/env python3
"""Opening a large package: our Document.open_path beside python-docx's Document(path) on the
same file, each in a fresh process, with its wall time and the growth of its peak memory.

The package is generated once: many media parts (incompressible, stored) and a long main part
whose relationships name each of them, tens of MB in all."""
import argparse
import io
import os
import random
import tempfile
import zipfile

import _fresh_process as fresh_process

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"
IMAGE = R + "/image"

CONTENT_TYPES = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Default Extension="png" ContentType="image/png"/>'
    '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-'
    'officedocument.wordprocessingml.document.main+xml"/></Types>')


def build_package(path, media_parts, media_size, paragraphs):
    rng = random.Random(5)
    with zipfile.ZipFile(path, "w") as z:
        z.writestr("[Content_Types].xml", CONTENT_TYPES, zipfile.ZIP_DEFLATED)
        z.writestr("_rels/.rels",
                   f'<Relationships xmlns="{PKG}"><Relationship Id="rId1" Type="{R}/officeDocument"'
                   ' Target="word/document.xml"/></Relationships>', zipfile.ZIP_DEFLATED)
        rels = [f'<Relationships xmlns="{PKG}">']
        for i in range(media_parts):
            rels.append(f'<Relationship Id="rIdImg{i}" Type="{IMAGE}" Target="media/image{i}.png"/>')
        rels.append("</Relationships>")
        z.writestr("word/_rels/document.xml.rels", "".join(rels), zipfile.ZIP_DEFLATED)
        body = io.StringIO()
        body.write(f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
                   f'<w:document xmlns:w="{W}" xmlns:r="{R}"><w:body>')
        for i in range(paragraphs):
            body.write(f'<w:p><w:pPr><w:pStyle w:val="Normal"/></w:pPr><w:r><w:rPr><w:b/></w:rPr>'
                       f'<w:t xml:space="preserve">Paragraph {i} of the benchmark text, '
                       f'with some words to read.</w:t></w:r></w:p>')
        body.write('<w:sectPr><w:pgSz w:w="12240" w:h="15840"/></w:sectPr></w:body></w:document>')
        z.writestr("word/document.xml", body.getvalue(), zipfile.ZIP_DEFLATED)
        for i in range(media_parts):
            z.writestr(f"word/media/image{i}.png", b"\x89PNG\r\n\x1a\n" + rng.randbytes(media_size),
                       zipfile.ZIP_STORED)


# Each side runs in its own interpreter, so the peak of one does not hide the other's.
MEASURE = r"""
import json, sys, time
kind, path, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
if kind == "ours":
    import _quillmere_docx as qd
    open_it = qd.Document.open_path
else:
    import docx
    open_it = docx.Document
before = peak_kib()
best = None
for _ in range(runs):
    in_use = malloc_in_use()
    start = time.perf_counter()
    doc = open_it(path)
    elapsed = time.perf_counter() - start
    held = malloc_in_use() - in_use
    del doc
    best = elapsed if best is None else min(best, elapsed)
after = peak_kib()
print(json.dumps({"seconds": best, "peak_growth_kib": after - before, "held_bytes": held}))
"""


def measure(kind, path, runs):
    return fresh_process.measure(MEASURE, kind, path, runs)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--media-parts", type=int, default=400)
    ap.add_argument("--media-size", type=int, default=100_000)
    ap.add_argument("--paragraphs", type=int, default=50_000)
    ap.add_argument("--runs", type=int, default=3)
    args = ap.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "large.docx")
        build_package(path, args.media_parts, args.media_size, args.paragraphs)
        size_mb = os.path.getsize(path) / 1e6
        print(f"open_package: {size_mb:.1f} MB package, {args.media_parts} media parts, "
              f"{args.paragraphs} paragraphs; best of {args.runs}")
        rows = [("quillmere_docx Document.open_path", measure("ours", path, args.runs)),
                ("python-docx Document(path)", measure("peer", path, args.runs))]
        for name, r in rows:
            print(f"  {name:<36} {r['seconds'] * 1000:9.1f} ms   "
                  f"peak +{r['peak_growth_kib'] / 1024:7.1f} MiB   "
                  f"held after the open {r['held_bytes'] / 2**20:7.1f} MiB (malloc's count)")


if __name__ == "__main__":
    main()
