#!/usr/bin/env python3
"""list_content_controls on documents of 1,000, 2,000 and 4,000 content controls (times k, the
--scale), beside python-docx with lxml collecting every w:sdt's tag, alias and id from the same
files. Both sides open the file and walk it; ours also seeds the document's stories, reads every
control's value and lock state and writes the snapshot. The time per control should stay flat
as the count doubles.

The controls are a mix: inline text controls two to a paragraph (every fourth holding a nested
control), block controls of two paragraphs, and controls inside table cells."""
import argparse
import io
import os
import tempfile
import time
import zipfile

import docx

import _fresh_process as fresh_process
import _quillmere_docx as qd
from open_read import write_package

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
W14 = "http://schemas.microsoft.com/office/word/2010/wordml"
NS = f'xmlns:w="{W}" xmlns:w14="{W14}"'


def sdt(i, content, kind=""):
    return (f'<w:sdt><w:sdtPr><w:alias w:val="Field {i}"/><w:tag w:val="t{i}"/><w:id w:val="{1000 + i}"/>{kind}'
            f'</w:sdtPr><w:sdtContent>{content}</w:sdtContent></w:sdt>')


def run(text):
    return f"<w:r><w:t>{text}</w:t></w:r>"


def body(controls):
    parts, i, p = [], 0, 0

    def para(inner):
        nonlocal p
        p += 1
        return f'<w:p w14:paraId="{p:08X}">{inner}</w:p>'

    while i < controls:
        shape = i % 10
        if shape < 6:
            inner = run(f"value {i}")
            if i % 4 == 0:
                inner += sdt(i + 2, run("nested"))
                i += 1
            parts.append(para(run("lead ") + sdt(i, inner) + sdt(i + 1, run("b"), "<w:text/>")))
            i += 2
        elif shape < 8:
            parts.append(sdt(i, para(run(f"block {i}")) + para(run("second"))))
            i += 1
        else:
            cell = f'<w:tc>{para(sdt(i, run("cell")))}</w:tc>'
            parts.append(f"<w:tbl><w:tr>{cell}</w:tr></w:tbl>")
            i += 1
    return "".join(parts), i


def write_document(path, controls):
    buf = io.BytesIO()
    docx.Document().save(buf)
    with zipfile.ZipFile(io.BytesIO(buf.getvalue())) as z:
        parts = {n: z.read(n) for n in z.namelist()}
    xml, count = body(controls)
    parts["word/document.xml"] = f"<w:document {NS}><w:body>{xml}</w:body></w:document>".encode()
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in parts.items():
            z.writestr(name, data)
    return count


def best(fn, rounds=3):
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        fn()
        times.append(time.perf_counter() - start)
    return min(times)


def ours(path):
    doc = qd.Document.open_path(path)
    return len(doc.list_content_controls(max_controls=1000000, max_bytes=67108864)["controls"])


def peer(path):
    d = docx.Document(path)
    found = []
    for sdt_el in d.element.body.iter(f"{{{W}}}sdt"):
        pr = sdt_el.find(f"{{{W}}}sdtPr")
        values = {}
        if pr is not None:
            for name in ("tag", "alias", "id"):
                el = pr.find(f"{{{W}}}{name}")
                values[name] = el.get(f"{{{W}}}val") if el is not None else None
        found.append(values)
    return len(found)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--scale", type=int, default=1)
    parser.add_argument("--plain-paragraphs", type=int, default=400_000)
    args = parser.parse_args()
    k = args.scale
    print("content_controls: list_content_controls beside python-docx + lxml collecting each w:sdt's "
          "tag, alias and id (ms; microseconds per control in brackets)")
    print(f"  {'controls':>9}{'ours':>18}{'python-docx':>18}{'ratio':>8}")
    with tempfile.TemporaryDirectory() as tmp:
        for n in (1000 * k, 2000 * k, 4000 * k):
            path = os.path.join(tmp, f"c{n}.docx")
            count = write_document(path, n)
            listed, seen = ours(path), peer(path)
            assert listed == count == seen, (listed, count, seen)
            t_ours, t_peer = best(lambda: ours(path)), best(lambda: peer(path))
            print(f"  {count:>9}{f'{t_ours * 1e3:.1f} ({t_ours * 1e6 / count:.1f})':>18}"
                  f"{f'{t_peer * 1e3:.1f} ({t_peer * 1e6 / count:.1f})':>18}{t_ours / t_peer:>7.2f}x")
        if args.plain_paragraphs:
            path = os.path.join(tmp, "plain.docx")
            write_package(path, "".join(f"<w:p><w:r><w:t>Paragraph {i}</w:t></w:r></w:p>"
                                        for i in range(args.plain_paragraphs)))
            prelude = {}
            exec(fresh_process.PEAK, prelude)
            limits = prelude["RAISED_LIMITS"]
            doc = qd.Document.open_path(path, limits=limits)
            assert doc.list_content_controls()["controls"] == []
            t_open = best(lambda: qd.Document.open_path(path, limits=limits))
            t_list = best(lambda: doc.list_content_controls(max_controls=1000000, max_bytes=67108864))
            print(f"  {args.plain_paragraphs:,} paragraphs without controls: listing {t_list * 1e3:.1f} ms beside "
                  f"the open's {t_open * 1e3:.1f} ms ({t_list / t_open:.2f} of it)")


if __name__ == "__main__":
    main()
