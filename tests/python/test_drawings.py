import io
import re
import zipfile

import docx

import _quillmere_docx as qd

from test_open import tiny_png


def picture_document():
    d = docx.Document()
    d.add_paragraph("before")
    d.add_paragraph("text then ").add_run().add_picture(io.BytesIO(tiny_png()))
    d.add_picture(io.BytesIO(tiny_png()))
    table = d.add_table(rows=1, cols=1)
    table.cell(0, 0).paragraphs[0].add_run("cell ").add_picture(io.BytesIO(tiny_png()))
    d.add_paragraph("after")
    buf = io.BytesIO()
    d.save(buf)
    return buf.getvalue()


def without_drawings(data):
    source = zipfile.ZipFile(io.BytesIO(data))
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as target:
        for info in source.infolist():
            content = source.read(info.filename)
            if info.filename == "word/document.xml":
                content = re.sub(rb"<w:drawing>.*?</w:drawing>", b"", content, flags=re.S)
            target.writestr(info, content)
    return out.getvalue()


def views(document):
    return {
        "text": document.text,
        "paragraphs": [(p.id, p.text, [r.text for r in p.runs]) for p in document.paragraphs()],
        "tables": [[[c.text for c in row.cells] for row in t.rows] for t in document.tables()],
        "structure": repr(document.structure()),
    }


def test_pictures_leave_texts_and_views_as_they_were():
    data = picture_document()
    with_pictures = qd.Document.open(data)
    assert with_pictures.warnings == []
    assert views(with_pictures) == views(qd.Document.open(without_drawings(data)))
