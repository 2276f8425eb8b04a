import io
import json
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


NAMESPACES = (
    b' xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006"'
    b' xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"'
    b' xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"'
    b' xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape"'
    b' xmlns:v="urn:schemas-microsoft-com:vml"'
    b' xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml"'
)


def text_box(para_id):
    # As Word writes a text box: the DrawingML shape, and a VML one for older readers.
    content = (
        b'<w:txbxContent><w:p w14:paraId="' + para_id + b'"><w:r><w:t>boxed words</w:t></w:r></w:p>'
        b"</w:txbxContent>"
    )
    return (
        b"<mc:AlternateContent" + NAMESPACES + b'><mc:Choice Requires="wps"><w:drawing><wp:anchor behindDoc="0">'
        b'<wp:extent cx="914400" cy="457200"/><wp:wrapSquare wrapText="bothSides"/><wp:docPr id="9" name="Text Box 9"/>'
        b"<a:graphic><a:graphicData><wps:wsp><wps:spPr/><wps:txbx>" + content + b"</wps:txbx>"
        b'<wps:bodyPr anchor="t"/></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></mc:Choice>'
        b'<mc:Fallback><w:pict><v:shape style="width:72pt;height:36pt"><v:textbox>' + content +
        b"</v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent>"
    )


def with_text_boxes(data, keep=True):
    source = zipfile.ZipFile(io.BytesIO(data))
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as target:
        for info in source.infolist():
            content = source.read(info.filename)
            for n in range(content.count(b"<w:t>BOX</w:t>")):
                box = text_box(b"7%s00000%d" % (info.filename[5:6].upper().encode(), n)) if keep else b""
                content = content.replace(b"<w:t>BOX</w:t>", box, 1)
            target.writestr(info, content)
    return out.getvalue()


def test_text_boxes_are_read_without_becoming_body_paragraphs():
    d = docx.Document()
    d.add_paragraph("before ").add_run("BOX")
    d.add_table(rows=1, cols=1).cell(0, 0).paragraphs[0].add_run("BOX")
    d.sections[0].header.paragraphs[0].add_run("BOX")
    d.add_paragraph("after")
    buf = io.BytesIO()
    d.save(buf)
    boxed = qd.Document.open(with_text_boxes(buf.getvalue()))
    plain = qd.Document.open(with_text_boxes(buf.getvalue(), keep=False))
    assert boxed.warnings == []
    assert "boxed words" not in boxed.text
    assert views(boxed) == views(plain)
    assert [[p.text for p in h.paragraphs] for h in boxed.headers()] == [
        [p.text for p in h.paragraphs] for h in plain.headers()
    ]
    hook = getattr(qd, "_body_drawing_items_for_tests", None)
    if hook is not None:
        # The first body paragraph's run holds the box with its own paragraph, read from the Choice.
        (item,) = hook(boxed)
        shape = json.loads(item)["shape"]
        (inner,) = shape["textBody"]["content"]
        assert inner["paraId"] == "7D000000"
        assert inner["content"][0]["content"] == [{"type": "text", "text": "boxed words"}]
        assert shape["wrap"]["type"] == "square"


def boxed_run(words):
    # A run holding a text box whose one paragraph says `words`.
    return (
        b'<w:r><w:drawing><wp:inline><wp:extent cx="914400" cy="457200"/><wp:docPr id="5" name="Box"/>'
        b"<a:graphic" + NAMESPACES + b"><a:graphicData><wps:wsp><wps:spPr/><wps:txbx><w:txbxContent><w:p><w:r><w:t>"
        + words + b"</w:t></w:r></w:p></w:txbxContent></wps:txbx><wps:bodyPr/></wps:wsp></a:graphicData></a:graphic>"
        b"</wp:inline></w:drawing></w:r>"
    )


CONTAINED_BOXES = {
    b"in hyperlink": lambda r: b'<w:hyperlink w:anchor="top">' + r + b"</w:hyperlink>",
    b"in control": lambda r: (
        b'<w:sdt><w:sdtPr><w:tag w:val="t"/></w:sdtPr><w:sdtContent>' + r + b"</w:sdtContent></w:sdt>"
    ),
    b"in simple field": lambda r: b'<w:fldSimple w:instr=" PAGE ">' + r + b"</w:fldSimple>",
    b"in field result": lambda r: (
        b'<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText> PAGE </w:instrText></w:r>'
        b'<w:r><w:fldChar w:fldCharType="separate"/></w:r>' + r + b'<w:r><w:fldChar w:fldCharType="end"/></w:r>'
    ),
}


def test_text_boxes_of_inline_containers_survive_a_save():
    d = docx.Document()
    for words in CONTAINED_BOXES:
        d.add_paragraph().add_run(words.decode())
    buf = io.BytesIO()
    d.save(buf)
    source = zipfile.ZipFile(io.BytesIO(buf.getvalue()))
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as target:
        for info in source.infolist():
            content = source.read(info.filename)
            for words, wrap in CONTAINED_BOXES.items():
                content = content.replace(b"<w:r><w:t>" + words + b"</w:t></w:r>", wrap(boxed_run(words)))
            target.writestr(info, content)
    document = qd.Document.open(out.getvalue())
    assert "in hyperlink" not in document.text
    saved = docx.Document(io.BytesIO(document.save()))
    body = saved.element.body
    boxes = {
        "".join(t.text for t in box.iter(docx.oxml.ns.qn("w:t"))): next(box.iterancestors(docx.oxml.ns.qn("w:r")))
        for box in body.iter(docx.oxml.ns.qn("w:txbxContent"))
    }
    # Each box is written back inside a run of the container that held it.
    containers = {
        "in hyperlink": "hyperlink",
        "in control": "sdtContent",
        "in simple field": "fldSimple",
        "in field result": "p",
    }
    for words, container in containers.items():
        run = boxes[words]
        assert run.getparent().tag == docx.oxml.ns.qn("w:" + container), words
