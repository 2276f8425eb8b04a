#!/usr/bin/env python3
"""Opening a document full of drawings: our Document.open_path plus the run items of its
drawings (their kinds and sizes, from the model), beside python-docx's Document(path) plus the
sizes of its inline_shapes, on the same generated file, each in a fresh process: both times,
their ratio and each side's peak memory. python-docx sees only the inline pictures; we read
every picture, shape, text box and chart.

The document holds 2,000 pictures (inline and anchored, each naming one of 20 media parts), 500
shapes (filled, outlined, every fifth a text box with a paragraph) and 200 charts (each its own
chart part), a few to a paragraph among paragraphs of text."""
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
WP = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"
A = "http://schemas.openxmlformats.org/drawingml/2006/main"
PIC = "http://schemas.openxmlformats.org/drawingml/2006/picture"
WPS = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape"
C = "http://schemas.openxmlformats.org/drawingml/2006/chart"

CONTENT_TYPES = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Default Extension="png" ContentType="image/png"/>'
    '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-'
    'officedocument.wordprocessingml.document.main+xml"/>{charts}</Types>')
CHART_TYPE = "application/vnd.openxmlformats-officedocument.drawingml.chart+xml"


def frame(n, inline, inner):
    if inline:
        head = f'<wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent cx="914400" cy="685800"/>'
        tail = "</wp:inline>"
    else:
        head = (f'<wp:anchor distT="0" distB="0" distL="114300" distR="114300" simplePos="0" relativeHeight="{n}" '
                f'behindDoc="{n % 2}" locked="0" layoutInCell="1" allowOverlap="1"><wp:simplePos x="0" y="0"/>'
                '<wp:positionH relativeFrom="column"><wp:posOffset>12700</wp:posOffset></wp:positionH>'
                '<wp:positionV relativeFrom="paragraph"><wp:posOffset>25400</wp:posOffset></wp:positionV>'
                '<wp:extent cx="914400" cy="685800"/><wp:wrapSquare wrapText="bothSides"/>')
        tail = "</wp:anchor>"
    return (f'<w:r><w:drawing>{head}<wp:docPr id="{n}" name="Drawing {n}"/>'
            f'<a:graphic xmlns:a="{A}">{inner}</a:graphic>{tail}</w:drawing></w:r>')


def picture(n, media):
    return frame(n, n % 3 != 0,
                 f'<a:graphicData uri="{PIC}"><pic:pic xmlns:pic="{PIC}"><pic:nvPicPr><pic:cNvPr id="0" '
                 f'name="image{media}.png"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed="rIdImg{media}"/>'
                 '<a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x="0" y="0"/>'
                 '<a:ext cx="914400" cy="685800"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr>'
                 '</pic:pic></a:graphicData>')


def shape(n, text_box):
    body = ""
    if text_box:
        body = (f'<wps:txbx><w:txbxContent><w:p><w:r><w:t>Text box {n}</w:t></w:r></w:p></w:txbxContent></wps:txbx>')
    return frame(n, False,
                 f'<a:graphicData uri="{WPS}"><wps:wsp><wps:cNvSpPr/><wps:spPr><a:xfrm><a:off x="0" y="0"/>'
                 '<a:ext cx="914400" cy="685800"/></a:xfrm><a:prstGeom prst="roundRect"><a:avLst/></a:prstGeom>'
                 '<a:solidFill><a:schemeClr val="accent1"/></a:solidFill><a:ln w="12700"><a:solidFill>'
                 f'<a:srgbClr val="1F4E79"/></a:solidFill></a:ln></wps:spPr>{body}<wps:bodyPr anchor="ctr"/>'
                 '</wps:wsp></a:graphicData>')


def chart(n):
    return frame(n, True, f'<a:graphicData uri="{C}"><c:chart xmlns:c="{C}" r:id="rIdChart{n}"/></a:graphicData>')


def chart_part(rng):
    points = "".join(f'<c:pt idx="{i}"><c:v>{rng.randint(1, 99)}</c:v></c:pt>' for i in range(6))
    return (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><c:chartSpace xmlns:c="{C}"><c:chart>'
            '<c:plotArea><c:barChart><c:barDir val="col"/><c:ser><c:idx val="0"/><c:order val="0"/>'
            f'<c:val><c:numLit><c:ptCount val="6"/>{points}</c:numLit></c:val></c:ser>'
            '<c:axId val="1"/><c:axId val="2"/></c:barChart></c:plotArea></c:chart></c:chartSpace>')


def build_package(path, pictures, shapes, charts, media_parts=20):
    rng = random.Random(7)
    drawings = ([picture(i + 1, i % media_parts) for i in range(pictures)] +
                [shape(pictures + i + 1, i % 5 == 0) for i in range(shapes)] +
                [(chart(i + 1), i + 1) for i in range(charts)])
    rng.shuffle(drawings)
    body = io.StringIO()
    body.write(f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
               f'<w:document xmlns:w="{W}" xmlns:r="{R}" xmlns:wp="{WP}" xmlns:wps="{WPS}"><w:body>')
    for at in range(0, len(drawings), 3):
        body.write('<w:p><w:r><w:t xml:space="preserve">Some words before the drawings. </w:t></w:r>')
        for d in drawings[at:at + 3]:
            body.write(d[0] if isinstance(d, tuple) else d)
        body.write("</w:p>")
    body.write('<w:sectPr><w:pgSz w:w="12240" w:h="15840"/></w:sectPr></w:body></w:document>')
    with zipfile.ZipFile(path, "w") as z:
        overrides = "".join(f'<Override PartName="/word/charts/chart{i + 1}.xml" ContentType="{CHART_TYPE}"/>'
                            for i in range(charts))
        z.writestr("[Content_Types].xml", CONTENT_TYPES.format(charts=overrides), zipfile.ZIP_DEFLATED)
        z.writestr("_rels/.rels",
                   f'<Relationships xmlns="{PKG}"><Relationship Id="rId1" Type="{R}/officeDocument"'
                   ' Target="word/document.xml"/></Relationships>', zipfile.ZIP_DEFLATED)
        rels = [f'<Relationships xmlns="{PKG}">']
        for i in range(media_parts):
            rels.append(f'<Relationship Id="rIdImg{i}" Type="{R}/image" Target="media/image{i}.png"/>')
        for i in range(charts):
            rels.append(f'<Relationship Id="rIdChart{i + 1}" Type="{R}/chart" Target="charts/chart{i + 1}.xml"/>')
        rels.append("</Relationships>")
        z.writestr("word/_rels/document.xml.rels", "".join(rels), zipfile.ZIP_DEFLATED)
        z.writestr("word/document.xml", body.getvalue(), zipfile.ZIP_DEFLATED)
        for i in range(charts):
            z.writestr(f"word/charts/chart{i + 1}.xml", chart_part(rng), zipfile.ZIP_DEFLATED)
        for i in range(media_parts):
            z.writestr(f"word/media/image{i}.png", b"\x89PNG\r\n\x1a\n" + rng.randbytes(20_000), zipfile.ZIP_STORED)


# Each side runs in its own interpreter, so the peak of one does not hide the other's.
MEASURE = r"""
import json, sys, time
kind, path, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
if kind == "ours":
    import _quillmere_docx as qd
    items_of = getattr(qd, "_body_drawing_sizes_for_tests", None)
    if items_of is None:
        raise SystemExit("the module was installed without its test hooks (use `make install`)")
    def read(path):
        return len(items_of(qd.Document.open_path(path)))
else:
    import docx
    def read(path):
        return len([(s.width, s.height) for s in docx.Document(path).inline_shapes])
before = peak_kib()
best = None
for _ in range(runs):
    start = time.perf_counter()
    count = read(path)
    elapsed = time.perf_counter() - start
    best = elapsed if best is None else min(best, elapsed)
print(json.dumps({"seconds": best, "peak_growth_kib": peak_kib() - before, "items": count}))
"""


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--pictures", type=int, default=2000)
    ap.add_argument("--shapes", type=int, default=500)
    ap.add_argument("--charts", type=int, default=200)
    ap.add_argument("--runs", type=int, default=3)
    args = ap.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "drawings.docx")
        build_package(path, args.pictures, args.shapes, args.charts)
        print(f"drawings_open: {args.pictures} pictures, {args.shapes} shapes, {args.charts} charts "
              f"({os.path.getsize(path) / 1e6:.1f} MB); best of {args.runs}")
        ours = fresh_process.measure(MEASURE, "ours", path, args.runs)
        peer = fresh_process.measure(MEASURE, "peer", path, args.runs)
        rows = [("quillmere_docx open_path + run items", ours), ("python-docx Document + inline_shapes", peer)]
        for name, r in rows:
            print(f"  {name:<38} {r['seconds'] * 1000:9.1f} ms   {r['items']:5d} items   "
                  f"peak +{r['peak_growth_kib'] / 1024:7.1f} MiB")
        print(f"  ratio (python-docx / ours): {peer['seconds'] / ours['seconds']:.1f}x")


if __name__ == "__main__":
    main()
