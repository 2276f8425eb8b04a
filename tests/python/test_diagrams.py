import io
import zipfile

import docx

import _quillmere_docx as qd

from test_drawings import views, without_drawings

NO_DATA = "SmartArt diagram was skipped: no diagram data part was found."
NO_LAYOUT = "SmartArt diagram fallback was skipped: layout is not one of basic list, process, or hierarchy."
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
DGM = "http://schemas.openxmlformats.org/drawingml/2006/diagram"
A = "http://schemas.openxmlformats.org/drawingml/2006/main"


def diagram_run(number, data_id, layout_id):
    return (
        '<w:r><w:drawing><wp:inline xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing">'
        f'<wp:extent cx="5486400" cy="3200400"/><wp:docPr id="{number}" name="Diagram {number}"/>'
        f'<a:graphic xmlns:a="{A}"><a:graphicData uri="{DGM}"><dgm:relIds xmlns:dgm="{DGM}" '
        f'xmlns:r="{REL[:-1]}" r:dm="{data_id}" r:lo="{layout_id}" r:qs="" r:cs=""/>'
        "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>"
    )


def data_part(*texts):
    points = "".join(
        f'<dgm:pt modelId="{i}"><dgm:t><a:p><a:r><a:t>{t}</a:t></a:r></a:p></dgm:t></dgm:pt>'
        for i, t in enumerate(texts, 1))
    return (f'<dgm:dataModel xmlns:dgm="{DGM}" xmlns:a="{A}"><dgm:ptLst><dgm:pt modelId="0" type="doc"/>'
            f"{points}</dgm:ptLst></dgm:dataModel>")


def diagram_document():
    """Four diagrams in a python-docx document: a list, a hierarchy, one whose data part is
    missing and one of a cycle layout, in that order."""
    d = docx.Document()
    d.add_paragraph("before")
    d.add_paragraph("steps: ")
    d.add_paragraph("chart of people")
    d.add_paragraph("after")
    buf = io.BytesIO()
    d.save(buf)
    source = zipfile.ZipFile(io.BytesIO(buf.getvalue()))
    out = io.BytesIO()
    relationships = "".join(
        f'<Relationship Id="{i}" Type="{REL}{t}" Target="{target}"/>' for i, t, target in [
            ("rIdDm1", "diagramData", "diagrams/data1.xml"), ("rIdLo1", "diagramLayout", "diagrams/layout1.xml"),
            ("rIdDm2", "diagramData", "diagrams/data2.xml"), ("rIdLo2", "diagramLayout", "diagrams/layout2.xml"),
            ("rIdDm9", "diagramData", "diagrams/data9.xml"), ("rIdLo3", "diagramLayout", "diagrams/layout3.xml")])
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as target:
        for info in source.infolist():
            content = source.read(info.filename)
            if info.filename == "word/document.xml":
                content = content.decode().replace("steps: </w:t></w:r>", "steps: </w:t></w:r>"
                                          + diagram_run(10, "rIdDm1", "rIdLo1") + diagram_run(11, "rIdDm9", "rIdLo1"))
                content = content.replace("chart of people</w:t></w:r>", "chart of people</w:t></w:r>"
                                          + diagram_run(12, "rIdDm2", "rIdLo2") + diagram_run(13, "rIdDm2", "rIdLo3"))
            elif info.filename == "word/_rels/document.xml.rels":
                content = content.decode().replace("</Relationships>", relationships + "</Relationships>")
            target.writestr(info, content)
        target.writestr("word/diagrams/data1.xml", data_part("Plan", "Build", "Ship"))
        target.writestr("word/diagrams/layout1.xml", f'<dgm:layoutDef xmlns:dgm="{DGM}" uniqueId="urn:layout/vList2"/>')
        target.writestr("word/diagrams/data2.xml", data_part("Chief", "Left", "Right"))
        target.writestr("word/diagrams/layout2.xml", f'<dgm:layoutDef xmlns:dgm="{DGM}" uniqueId="urn:layout/orgChart1"/>')
        target.writestr("word/diagrams/layout3.xml", f'<dgm:layoutDef xmlns:dgm="{DGM}" uniqueId="urn:layout/cycle2"/>')
    return out.getvalue()


def test_diagrams_open_with_their_warnings_and_leave_texts_and_views_as_they_were():
    data = diagram_document()
    with_diagrams = qd.Document.open(data)
    # The package holds no media warning; the two diagram warnings follow in reading order.
    assert with_diagrams.warnings == [NO_DATA, NO_LAYOUT]
    assert [p.text for p in with_diagrams.paragraphs()] == ["before", "steps: ", "chart of people", "after"]
    without = qd.Document.open(without_drawings(data))
    assert without.warnings == []
    assert views(with_diagrams) == views(without)
