"""Document.export_structured on embedded items written as XML: line breaks, equations, rules,
pictures and where their targets lie, note and comment references, shapes, and inline content
controls with their own inlines, nested controls and the breaks placed inside them."""
import pytest

import _quillmere_docx as qd
from conftest import package
from test_open import tiny_png

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
NAMESPACES = {
    "w": W, "r": R, "m": "http://schemas.openxmlformats.org/officeDocument/2006/math",
    "wp": "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing",
    "a": "http://schemas.openxmlformats.org/drawingml/2006/main",
    "pic": "http://schemas.openxmlformats.org/drawingml/2006/picture",
    "wps": "http://schemas.microsoft.com/office/word/2010/wordprocessingShape",
    "v": "urn:schemas-microsoft-com:vml", "o": "urn:schemas-microsoft-com:office:office",
}
CHART = "http://schemas.openxmlformats.org/drawingml/2006/chart"
DECLARATIONS = " ".join(f'xmlns:{k}="{v}"' for k, v in NAMESPACES.items())
OMITTED = "Image data is not exported; the image is described by its alt text and relationship."


def picture(rid, number, descr="", title=""):
    embed = f' r:embed="{rid}"' if rid else ""
    return (f'<w:r><w:drawing><wp:inline><wp:extent cx="9525" cy="9525"/>'
            f'<wp:docPr id="{number}" name="Picture {number}" descr="{descr}" title="{title}"/>'
            f'<a:graphic><a:graphicData uri="{NAMESPACES["pic"]}"><pic:pic><pic:nvPicPr>'
            f'<pic:cNvPr id="{number}" name="p"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip{embed}/>'
            "</pic:blipFill><pic:spPr/></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>")


def shape(number, properties, box_text=None):
    box = (f"<wps:txbx><w:txbxContent><w:p><w:r><w:t>{box_text}</w:t></w:r></w:p></w:txbxContent></wps:txbx>"
           if box_text else "")
    return (f'<w:r><w:drawing><wp:inline><wp:extent cx="914400" cy="457200"/><wp:docPr id="{number}" {properties}/>'
            f'<a:graphic><a:graphicData uri="{NAMESPACES["wps"]}"><wps:wsp><wps:spPr/>{box}<wps:bodyPr/>'
            "</wps:wsp></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>")


def chart_part(title):
    """A column chart of one point, with `title` markup before its plot area."""
    return (f'<c:chartSpace xmlns:c="{CHART}" xmlns:a="{NAMESPACES["a"]}"><c:chart>{title}<c:plotArea><c:barChart>'
            '<c:barDir val="col"/><c:ser><c:idx val="0"/><c:order val="0"/><c:val><c:numLit><c:ptCount val="1"/>'
            '<c:pt idx="0"><c:v>1</c:v></c:pt></c:numLit></c:val></c:ser></c:barChart></c:plotArea></c:chart>'
            "</c:chartSpace>").encode()


def placed_chart(n):
    return (f'<w:r><w:drawing><wp:inline><wp:extent cx="914400" cy="914400"/><wp:docPr id="{20 + n}" name="C{n}"/>'
            f'<a:graphic><a:graphicData uri="{CHART}"><c:chart xmlns:c="{CHART}" r:id="rIdChart{n}"/>'
            "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>")


def control(properties, content):
    return f"<w:sdt><w:sdtPr>{properties}</w:sdtPr><w:sdtContent>{content}</w:sdtContent></w:sdt>"


def run(text):
    return f"<w:r><w:t>{text}</w:t></w:r>"


def opened(paragraphs, header=None, charts=()):
    """A package whose body holds one paragraph per entry, with a picture part, a footnote 1, a
    comment 3, when given a header paragraph in a part without relationships of its own, and a
    chart part rIdChart{n} for the n-th chart title markup."""
    body = "".join(f"<w:p>{p}</w:p>" for p in paragraphs)
    section = '<w:sectPr><w:headerReference w:type="default" r:id="rIdH"/></w:sectPr>' if header else "<w:sectPr/>"
    rels = [("rIdImg", "image", "media/image1.png", ""),
            ("rIdExt", "image", "https://example.invalid/a.png", ' TargetMode="External"'),
            ("rIdFn", "footnotes", "footnotes.xml", ""), ("rIdCm", "comments", "comments.xml", "")]
    if header:
        rels.append(("rIdH", "header", "header1.xml", ""))
    rels += [(f"rIdChart{n}", "chart", f"charts/chart{n}.xml", "") for n in range(len(charts))]
    rels_xml = "".join(f'<Relationship Id="{i}" Type="{R}/{t}" Target="{target}"{mode}/>'
                       for i, t, target, mode in rels)
    entries = [
        ("word/document.xml", f"<w:document {DECLARATIONS}><w:body>{body}{section}</w:body></w:document>".encode()),
        ("word/_rels/document.xml.rels", ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/'
                                          f'relationships">{rels_xml}</Relationships>').encode()),
        ("word/media/image1.png", tiny_png()),
        ("word/footnotes.xml", f'<w:footnotes {DECLARATIONS}><w:footnote w:id="1"><w:p>{run("Note")}</w:p>'
                               "</w:footnote></w:footnotes>".encode()),
        ("word/comments.xml", f'<w:comments {DECLARATIONS}><w:comment w:id="3" w:author="Ann"><w:p>{run("Why")}'
                              "</w:p></w:comment></w:comments>".encode()),
    ]
    entries += [(f"word/charts/chart{n}.xml", chart_part(title)) for n, title in enumerate(charts)]
    if header:
        entries.append(("word/header1.xml", f"<w:hdr {DECLARATIONS}><w:p>{header}</w:p></w:hdr>".encode()))
    return qd.Document.open(package(entries))


def export(document, view="accepted", stories=("body", "footnotes", "comments")):
    return document.export_structured(stories=list(stories), revision_view=view)


def inlines_of(result, story=0):
    return [b["paragraph"]["inlines"] for b in result["stories"][story]["blocks"]]


def fields(inline, *names):
    return tuple(inline[n] for n in ("kind",) + names)


def messages(result, code):
    return [d["message"] for d in result["diagnostics"] if d["code"] == code]


def test_embeds_without_an_inline_of_their_own_name_their_element():
    result = export(opened([
        '<w:r><w:t>a</w:t><w:br/><w:t>b</w:t></w:r>',
        "<m:oMathPara><m:oMath><m:r><m:t>x+1</m:t></m:r></m:oMath></m:oMathPara><m:oMath><m:r><m:t>y</m:t></m:r>"
        "</m:oMath>",
        '<w:r><w:pict><v:rect o:hr="t" o:hrstd="t" style="width:0;height:1.5pt"/></w:pict></w:r>',
        shape(5, 'name="S5" descr="Described" title="T"') + shape(6, 'name="S6" title="Titled"')
        + shape(7, 'name="Box"', "boxed"),
    ]))
    breaks, maths, rule, shapes = inlines_of(result)
    assert [fields(i, "text") if i["kind"] == "text" else fields(i, "breakType") for i in breaks] == [
        ("text", "a"), ("break", "line"), ("text", "b")]
    pairs = [fields(i, "element", "altText") for i in maths + rule + shapes]
    assert pairs == [("unsupported", "m:oMathPara", "x+1"), ("unsupported", "m:oMath", "y"),
                     ("unsupported", "v:rect", None), ("unsupported", "wps:wsp", "Described"),
                     ("unsupported", "wps:wsp", "Titled"), ("unsupported", "wps:txbx", "Box")]
    warnings = [d for d in result["diagnostics"] if d["code"] == "unsupported-content"]
    assert [d["message"] for d in warnings] == [
        f"An inline {element} is not represented in the export." for _, element, _ in pairs]
    assert [d["severity"] for d in warnings] == ["warning"] * 6
    # Each warning points at its own inline.
    assert [d["anchor"] for d in warnings] == [i["anchor"] for i in maths + rule + shapes]


def test_charts_stand_as_chart_elements_with_their_titles():
    titles = ["<c:title><c:tx><c:rich><a:p><a:r><a:t>Sales</a:t></a:r></a:p></c:rich></c:tx></c:title>",
              # The chart reader keeps no empty title, so the chart has no alternative text.
              "<c:title><c:tx><c:rich><a:p><a:r><a:t></a:t></a:r></a:p></c:rich></c:tx></c:title>",
              '<c:autoTitleDeleted val="1"/>']
    result = export(opened([placed_chart(0) + placed_chart(1) + placed_chart(2)], charts=titles))
    assert [fields(i, "element", "altText") for i in inlines_of(result)[0]] == [
        ("unsupported", "c:chart", "Sales"), ("unsupported", "c:chart", None), ("unsupported", "c:chart", None)]
    assert messages(result, "unsupported-content") == ["An inline c:chart is not represented in the export."] * 3


def test_picture_targets_come_from_the_relationships_of_the_story_part():
    document = opened([picture("rIdImg", 1, "Alt", "Title") + picture("rIdExt", 2, "", "Only title")
                       + picture("rIdNone", 3) + picture(None, 4)],
                      header=picture("rIdImg", 8, "In header"))
    result = export(document, stories=("body", "headers"))
    body = inlines_of(result)[0]
    assert [fields(i, "relationshipId", "part", "externalTarget", "altText") for i in body] == [
        ("image", "rIdImg", "word/media/image1.png", None, "Alt"),
        ("image", "rIdExt", None, "https://example.invalid/a.png", "Only title"),
        ("image", "rIdNone", None, None, None),
        ("image", "", None, None, None)]
    # A header looks in its own part's relationships, not in those of the main part.
    header = inlines_of(result, 1)[0]
    assert [fields(i, "relationshipId", "part", "externalTarget", "altText") for i in header] == [
        ("image", "rIdImg", None, None, "In header")]
    codes = {"image-data-omitted", "unresolved-reference", "provenance-unavailable"}
    assert [(d["code"], d["severity"], d["message"]) for d in result["diagnostics"] if d["code"] in codes] == [
        ("image-data-omitted", "info", OMITTED),
        ("image-data-omitted", "info", OMITTED),
        ("unresolved-reference", "warning", "Part word/document.xml has no relationship rIdNone for this image."),
        ("image-data-omitted", "info", OMITTED),
        ("unresolved-reference", "warning", "Part word/document.xml has no relationship  for this image."),
        ("image-data-omitted", "info", OMITTED),
        ("unresolved-reference", "warning", "Part word/header1.xml has no relationship rIdImg for this image."),
        ("image-data-omitted", "info", OMITTED)]
    assert "data:image" not in str(result)


def test_references_name_their_story_only_when_the_document_holds_it():
    result = export(opened([
        '<w:r><w:footnoteReference w:id="1"/></w:r><w:r><w:endnoteReference w:id="4"/></w:r>',
        '<w:r><w:commentReference w:id="3"/></w:r><w:r><w:commentReference w:id="99"/></w:r>',
    ]))
    notes, comments = inlines_of(result)
    assert [fields(i, "noteKind", "noteId", "story") for i in notes] == [
        ("noteReference", "footnote", "1", "fn:1"), ("noteReference", "endnote", "4", None)]
    assert [fields(i, "commentId", "story") for i in comments] == [
        ("commentReference", "3", "comment:3"), ("commentReference", "99", None)]
    assert messages(result, "unresolved-reference") == [
        "The note reference names note 4, which the document does not hold.",
        "The comment reference names comment 99, which the document does not hold."]


def control_ids(inline):
    """The control ids of an inline content control and of the controls nested in it, depth first."""
    out = [inline["control"]["controlId"]]
    for nested in inline["inlines"]:
        if nested["kind"] == "contentControl":
            out += control_ids(nested)
    return out


def test_inline_controls_carry_their_metadata_nested_ids_and_placed_breaks():
    result = export(opened([
        control('<w:id w:val="5"/><w:tag w:val="outer"/><w:alias w:val="Outer"/><w:lock w:val="sdtLocked"/>',
                '<w:r><w:t>abc</w:t><w:br w:type="page"/><w:t>de</w:t></w:r>'
                + control('<w:tag w:val="inner"/>', run("in")) + control("", run("again")))
        + control('<w:tag w:val="empty"/>', ""),
    ]))
    outer, empty = inlines_of(result)[0]
    paragraph_id = outer["anchor"]["start"]["paraId"]
    assert outer["control"] == {
        "controlId": f"body|{paragraph_id}|0", "ooxmlId": "5", "controlType": "richText", "tag": "outer",
        "alias": "Outer", "lock": "sdtLocked", "showingPlaceholder": False, "dataBound": False}
    assert control_ids(outer) == [f"body|{paragraph_id}|0", f"body|{paragraph_id}|0|0", f"body|{paragraph_id}|0|1"]
    inner = outer["inlines"]
    # The page break stood after three UTF-16 units of the control's text.
    assert [fields(i, "text") if i["kind"] == "text" else (i["kind"],) for i in inner] == [
        ("text", "abc"), ("break",), ("text", "de"), ("contentControl",), ("contentControl",)]
    assert inner[1]["breakType"] == "page"
    control_anchor = {"kind": "control", "story": "body", "controlId": f"body|{paragraph_id}|0"}
    assert all(i["anchor"] == control_anchor for i in inner)
    assert [fields(i, "text") for i in inner[3]["inlines"]] == [("text", "in")]
    assert empty["control"]["tag"] == "empty" and empty["control"]["controlId"] == f"body|{paragraph_id}|1"
    assert empty["inlines"] == []


@pytest.mark.parametrize("formatting", [True, False])
def test_inline_control_content_keeps_its_marks_and_links(formatting):
    bold = '<w:r><w:rPr><w:b/><w:u w:val="double"/></w:rPr><w:t>bold</w:t></w:r>'
    document = opened([control("", run("plain ") + bold
                               + '<w:hyperlink w:anchor="top"><w:r><w:t>link</w:t></w:r></w:hyperlink>')])
    result = document.export_structured(stories=["body"], revision_view="markup", include_formatting=formatting)
    inner = inlines_of(result)[0][0]["inlines"]
    if formatting:
        assert [(i["text"], i["marks"]) for i in inner] == [
            ("plain ", []), ("bold", [{"kind": "bold"}, {"kind": "underline", "style": "double"}]), ("link", [])]
    else:
        # Nothing tells the first two runs apart any more.
        assert [(i["text"], i["marks"]) for i in inner] == [("plain bold", None), ("link", None)]
    assert [i["link"] for i in inner] == [None] * (len(inner) - 1) + [{"href": "#top", "title": None}]


def test_inline_controls_nest_down_to_depth_32():
    content = run("L34")
    for level in range(33, -1, -1):
        content = control(f'<w:tag w:val="t{level}"/>', run(f"L{level}") + content)
    result = export(opened([content]))
    assert not result["truncated"]
    level = inlines_of(result)[0][0]
    reached = []
    while True:
        reached.append(level["control"]["tag"])
        nested = [i for i in level["inlines"] if i["kind"] == "contentControl"]
        if not nested:
            break
        level = nested[0]
    # 33 controls: the one at depth 32 keeps its text and loses its nested control, silently.
    assert reached == [f"t{n}" for n in range(33)]
    assert [i["text"] for i in level["inlines"]] == ["L32"]
    assert messages(result, "unsupported-content") == []
