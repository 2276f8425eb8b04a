#!/usr/bin/env python3
"""export_structured on documents of 1,000, 2,000 and 4,000 fields (times k, the --scale), one
field to a paragraph, beside the same document with plain text where the fields stand. A field
whose result is one plain run shows its display text; one whose result holds a tab is seeded as
a paragraph of its own and walked, so its cost is a scratch story's. The time per field should
stay flat as the count doubles."""
import argparse
import io
import time
import zipfile

import _quillmere_docx as qd

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
W14 = "http://schemas.microsoft.com/office/word/2010/wordml"


def package(xml):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("word/document.xml", f'<w:document xmlns:w="{W}" xmlns:w14="{W14}"><w:body>{xml}</w:body>'
                                        "</w:document>")
    return buf.getvalue()


RESULTS = {
    "text": lambda i: f"<w:r><w:t>value {i}</w:t></w:r>",
    "display": lambda i: f'<w:fldSimple w:instr=" PAGE "><w:r><w:t>{i}</w:t></w:r></w:fldSimple>',
    "walked": lambda i: f'<w:fldSimple w:instr=" REF x "><w:r><w:t>a</w:t><w:tab/><w:t>{i}</w:t></w:r></w:fldSimple>',
}


def document(n, kind):
    body = "".join(f'<w:p w14:paraId="{i + 1:08X}"><w:r><w:t>lead </w:t></w:r>{RESULTS[kind](i)}</w:p>'
                   for i in range(n))
    return qd.Document.open(package(body))


def best(doc, rounds=3):
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        result = doc.export_structured(revision_view="accepted", max_bytes=67108864, max_blocks=1000000)
        times.append(time.perf_counter() - start)
        assert not result["truncated"]
    return min(times)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--scale", type=int, default=1)
    k = parser.parse_args().scale
    print("export_fields: export_structured of one field a paragraph beside plain text "
          "(ms; microseconds per paragraph in brackets)")
    print(f"  {'fields':>8}" + "".join(f"{kind:>18}" for kind in RESULTS))
    for n in (1000 * k, 2000 * k, 4000 * k):
        cells = []
        for kind in RESULTS:
            t = best(document(n, kind))
            cells.append(f"{t * 1e3:.1f} ({t * 1e6 / n:.1f})")
        print(f"  {n:>8}" + "".join(f"{c:>18}" for c in cells))


if __name__ == "__main__":
    main()
