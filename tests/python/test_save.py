"""Saving: what a save rewrites and what it copies byte for byte, that the saved package reopens
with the same views and reads in python-docx and expat, determinism, the clock and core-property
options, identity restoration, the argument and borrow errors, and how save_path replaces a file."""
import io
import os
import re
import resource
import signal
import stat
import subprocess
import sys
import xml.parsers.expat
import zipfile

import docx
import pytest
from docx.enum.section import WD_ORIENT, WD_SECTION
from docx.shared import Inches

import _quillmere_docx as qd
from conftest import package
from test_charts import chart_package
from test_drawings import picture_document
from test_open import tiny_png

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
W14 = "http://schemas.microsoft.com/office/word/2010/wordml"
RELS = "http://schemas.openxmlformats.org/package/2006/relationships"
OFFICE_DOCUMENT = R + "/officeDocument"
CLOCK_MESSAGE = "canonical encoding failed: serializer clock must be a UTC ISO-8601 millisecond timestamp"


def python_docx_bytes(build):
    d = docx.Document()
    build(d)
    buf = io.BytesIO()
    d.save(buf)
    return buf.getvalue()


def report(d):
    d.add_heading("Quarterly report", 0)
    p = d.add_paragraph("Plain, ")
    p.add_run("bold").bold = True
    p.add_run(" and italic").italic = True
    d.add_paragraph("A list item", style="List Bullet")
    outer = d.add_table(rows=2, cols=2)
    outer.cell(0, 0).text = "outer"
    outer.cell(1, 1).add_table(rows=1, cols=2).cell(0, 1).text = "inner"
    d.add_paragraph().add_run().add_picture(io.BytesIO(tiny_png()), width=Inches(1.5), height=Inches(0.75))
    commented = d.add_paragraph("Commented text")
    d.add_comment(commented.runs, text="A remark", author="Reviewer", initials="RV")
    d.sections[0].header.paragraphs[0].text = "Report header"
    d.sections[0].footer.paragraphs[0].text = "Report footer"
    landscape = d.add_section(WD_SECTION.NEW_PAGE)
    landscape.orientation = WD_ORIENT.LANDSCAPE
    landscape.page_width, landscape.page_height = landscape.page_height, landscape.page_width
    d.add_paragraph("In landscape")


def rels_part(elements):
    return f'<Relationships xmlns="{RELS}">{elements}</Relationships>'.encode()


def hand_made_main_xml():
    """A main part named word/main.xml with a hyperlink, a content control, a footnote (whose
    hyperlink has no relationships part yet) and a paragraph identity."""
    body = (
        f'<w:p w14:paraId="1A2B3C4D"><w:hyperlink r:id="rIdLink"><w:r><w:t>link</w:t></w:r></w:hyperlink></w:p>'
        '<w:sdt><w:sdtPr><w:tag w:val="t"/></w:sdtPr><w:sdtContent><w:p><w:r><w:t>in control</w:t></w:r></w:p>'
        '</w:sdtContent></w:sdt>'
        '<w:p><w:r><w:t>note</w:t></w:r><w:r><w:footnoteReference w:id="1"/></w:r></w:p>'
    )
    document = f'<w:document xmlns:w="{W}" xmlns:r="{R}" xmlns:w14="{W14}"><w:body>{body}</w:body></w:document>'
    footnotes = (
        f'<w:footnotes xmlns:w="{W}" xmlns:r="{R}">'
        '<w:footnote w:type="separator" w:id="-1"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>'
        '<w:footnote w:id="1"><w:p><w:r><w:t>the note</w:t></w:r></w:p></w:footnote></w:footnotes>'
    )
    types = ('<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
             '<Default Extension="xml" ContentType="application/xml"/>'
             '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
             '</Types>')
    return package([
        ("[Content_Types].xml", types.encode()),
        ("_rels/.rels", rels_part(f'<Relationship Id="rId1" Type="{OFFICE_DOCUMENT}" Target="word/main.xml"/>')),
        ("word/main.xml", document.encode()),
        ("word/_rels/main.xml.rels", rels_part(
            f'<Relationship Id="rIdLink" Type="{R}/hyperlink" Target="https://example.com/?a=1&amp;b=2" '
            'TargetMode="External"/>'
            f'<Relationship Id="rIdNotes" Type="{R}/footnotes" Target="footnotes.xml"/>')),
        ("word/footnotes.xml", footnotes.encode()),
        ("customXml/item1.xml", b"<kept/>"),
    ])


def hand_made_stories():
    """Headers with a text and a picture watermark, a footer, footnotes and endnotes, a comment
    with a reply, an anchored picture, a nested table and a row that starts one grid column in."""
    v = 'xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office"'
    d = ('xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" '
         'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
         'xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture"')
    ns = f'xmlns:w="{W}" xmlns:r="{R}" xmlns:w14="{W14}" {v} {d}'
    anchored = (
        '<w:r><w:drawing><wp:anchor distT="0" distB="0" distL="0" distR="0" simplePos="0" relativeHeight="1" '
        'behindDoc="0" locked="0" layoutInCell="1" allowOverlap="1"><wp:simplePos x="0" y="0"/>'
        '<wp:positionH relativeFrom="column"><wp:posOffset>0</wp:posOffset></wp:positionH>'
        '<wp:positionV relativeFrom="paragraph"><wp:posOffset>0</wp:posOffset></wp:positionV>'
        '<wp:extent cx="914400" cy="457200"/><wp:wrapSquare wrapText="bothSides"/><wp:docPr id="7" name="A"/>'
        '<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic>'
        '<pic:nvPicPr><pic:cNvPr id="7" name="a.png"/><pic:cNvPicPr/></pic:nvPicPr>'
        '<pic:blipFill><a:blip r:embed="rIdImg"/></pic:blipFill><pic:spPr><a:xfrm><a:off x="0" y="0"/>'
        '<a:ext cx="914400" cy="457200"/></a:xfrm><a:prstGeom prst="rect"/></pic:spPr></pic:pic></a:graphicData>'
        '</a:graphic></wp:anchor></w:drawing></w:r>')
    body = (
        '<w:p w14:paraId="00000011"><w:commentRangeStart w:id="0"/><w:r><w:t>commented</w:t></w:r>'
        '<w:commentRangeEnd w:id="0"/><w:r><w:commentReference w:id="0"/></w:r>'
        '<w:r><w:footnoteReference w:id="1"/></w:r><w:r><w:endnoteReference w:id="1"/></w:r></w:p>'
        f'<w:p w14:paraId="00000012">{anchored}<w:r><w:t>anchored</w:t></w:r></w:p>'
        '<w:tbl><w:tr><w:tc><w:tbl><w:tr><w:tc><w:p><w:r><w:t>nested</w:t></w:r></w:p></w:tc></w:tr></w:tbl>'
        '<w:p/></w:tc></w:tr></w:tbl>'
        '<w:tbl><w:tblGrid><w:gridCol w:w="1000"/><w:gridCol w:w="1000"/></w:tblGrid><w:tr>'
        '<w:trPr><w:gridBefore w:val="1"/><w:wBefore w:w="1000" w:type="dxa"/></w:trPr>'
        '<w:tc><w:p><w:r><w:t>shifted</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/>'
        '<w:sectPr><w:headerReference w:type="default" r:id="rIdH1"/>'
        '<w:headerReference w:type="first" r:id="rIdH2"/><w:footerReference w:type="default" r:id="rIdF1"/>'
        '<w:pgSz w:w="12240" w:h="15840"/><w:titlePg/></w:sectPr>')
    text_header = (
        f'<w:hdr {ns}><w:p><w:r><w:pict><v:shape id="PowerPlusWaterMarkObject1" type="#_x0000_t136" '
        'fillcolor="silver" style="position:absolute;rotation:315;width:468pt;height:117pt">'
        '<v:fill opacity=".5"/><v:textpath style="font-family:&quot;Calibri&quot;" string="DRAFT"/></v:shape>'
        '</w:pict></w:r></w:p><w:p><w:r><w:t>Header text</w:t></w:r></w:p></w:hdr>')
    picture_header = (
        f'<w:hdr {ns}><w:p><w:r><w:pict><v:shape id="WordPictureWatermark1" '
        'style="position:absolute;width:300pt;height:100pt"><v:imagedata r:id="rIdWm" gain="19661f"/>'
        '</v:shape></w:pict></w:r></w:p></w:hdr>')
    footer = f'<w:ftr {ns}><w:p><w:r><w:t>Footer text</w:t></w:r></w:p></w:ftr>'
    notes = lambda kind: (  # noqa: E731
        f'<w:{kind}s {ns}><w:{kind} w:type="separator" w:id="-1"><w:p><w:r><w:separator/></w:r></w:p></w:{kind}>'
        f'<w:{kind} w:type="continuationSeparator" w:id="0"><w:p><w:r><w:continuationSeparator/></w:r></w:p>'
        f'</w:{kind}><w:{kind} w:id="1"><w:p><w:r><w:t>{kind} text</w:t></w:r></w:p></w:{kind}></w:{kind}s>')
    comments = (
        f'<w:comments {ns}><w:comment w:id="0" w:author="A" w:initials="A"><w:p w14:paraId="0000C001">'
        '<w:r><w:t>first</w:t></w:r></w:p></w:comment><w:comment w:id="1" w:author="B" w:initials="B">'
        '<w:p w14:paraId="0000C002"><w:r><w:t>reply</w:t></w:r></w:p></w:comment></w:comments>')
    extended = ('<w15:commentsEx xmlns:w15="http://schemas.microsoft.com/office/word/2012/wordml">'
                '<w15:commentEx w15:paraId="0000C001" w15:done="0"/>'
                '<w15:commentEx w15:paraId="0000C002" w15:paraIdParent="0000C001" w15:done="0"/></w15:commentsEx>')
    rel = lambda rid, kind, target: f'<Relationship Id="{rid}" Type="{R}/{kind}" Target="{target}"/>'  # noqa: E731
    return package([
        ("_rels/.rels", rels_part(f'<Relationship Id="rId1" Type="{OFFICE_DOCUMENT}" Target="word/document.xml"/>')),
        ("word/document.xml", f'<w:document {ns}><w:body>{body}</w:body></w:document>'.encode()),
        ("word/_rels/document.xml.rels", rels_part(
            rel("rIdH1", "header", "header1.xml") + rel("rIdH2", "header", "header2.xml")
            + rel("rIdF1", "footer", "footer1.xml") + rel("rIdImg", "image", "media/image1.png")
            + rel("rIdC", "comments", "comments.xml")
            + '<Relationship Id="rIdCx" Type="http://schemas.microsoft.com/office/2011/relationships/'
            'commentsExtended" Target="commentsExtended.xml"/>'
            + rel("rIdFn", "footnotes", "footnotes.xml") + rel("rIdEn", "endnotes", "endnotes.xml"))),
        ("word/header1.xml", text_header.encode()),
        ("word/header2.xml", picture_header.encode()),
        ("word/_rels/header2.xml.rels", rels_part(rel("rIdWm", "image", "media/image2.png"))),
        ("word/footer1.xml", footer.encode()),
        ("word/footnotes.xml", notes("footnote").encode()),
        ("word/endnotes.xml", notes("endnote").encode()),
        ("word/comments.xml", comments.encode()),
        ("word/commentsExtended.xml", extended.encode()),
        ("word/media/image1.png", tiny_png()),
        ("word/media/image2.png", tiny_png()),
    ])


def repeated_identities():
    """The third paragraph repeats the first one's identity."""
    paragraphs = "".join(f'<w:p w14:paraId="{pid}"><w:r><w:t>{t}</w:t></w:r></w:p>'
                         for pid, t in [("11111111", "one"), ("22222222", "two"), ("11111111", "three")])
    document = f'<w:document xmlns:w="{W}" xmlns:w14="{W14}"><w:body>{paragraphs}</w:body></w:document>'
    return package([("word/document.xml", document.encode())])


SOURCES = {
    "python-docx report": lambda: python_docx_bytes(report),
    "python-docx pictures": picture_document,
    "charts": chart_package,
    "hand-made word/main.xml": hand_made_main_xml,
    "hand-made stories": hand_made_stories,
    "repeated identities": repeated_identities,
}


def full_road_save(document):
    """The package the full rewrite gives, whatever the selective road would."""
    hook = getattr(qd, "_save_road_for_tests", None)
    if hook is None:
        pytest.skip("module installed without test hooks (use `make install`)")
    return hook(document, None)


@pytest.fixture(scope="module", params=[(s, road) for s in SOURCES for road in ("save", "full road")],
                ids=lambda p: f"{p[0]}, {p[1]}")
def saved(request):
    name, road = request.param
    source = SOURCES[name]()
    document = qd.Document.open(source)
    return source, document.save() if road == "save" else full_road_save(document)


def parts(data):
    with zipfile.ZipFile(io.BytesIO(data)) as z:
        return {name: z.read(name) for name in z.namelist()}, z.namelist()


def main_part_name(data):
    rels = parts(data)[0].get("_rels/.rels", b"")
    found = re.search(rb'Type="[^"]*/officeDocument" Target="([^"]+)"', rels)
    return found.group(1).decode().lstrip("/") if found else "word/document.xml"


def rewritten(name, main):
    """The parts a save may rewrite: the stories, the comment and note parts and the
    bookkeeping parts it edits as text."""
    return (name in (main, "[Content_Types].xml", "docProps/core.xml", "word/numbering.xml")
            or name.endswith(".rels")
            or re.fullmatch(r"word/(header|footer)\d*\.xml|word/comments\w*\.xml|word/(foot|end)notes\.xml", name))


def test_a_save_without_changes_copies_every_other_part(saved):
    source, out = saved
    (before, order_before), (after, order_after) = parts(source), parts(out)
    main = main_part_name(source)
    kept = [n for n in order_before if not rewritten(n, main)]
    for name in kept:
        assert after[name] == before[name], name
    # Source entries keep their order, added parts come last.
    assert order_after[:len(order_before)] == order_before


def views(document):
    return {
        "text": document.text,
        "paragraphs": [(p.id, p.text) for p in document.paragraphs()],
        "tables": [[[c.text for c in row.cells] for row in t.rows] for t in document.tables()],
        "sections": [(s.page_width, s.page_height, s.orientation, s.margin_left, s.text) for s in document.sections()],
        "headers": [(h.kind, h.text) for h in document.headers()],
        "footers": [(f.kind, f.text) for f in document.footers()],
        "structure": repr(document.structure()),
    }


def test_the_saved_package_reopens_with_equal_views(saved):
    source, out = saved
    assert views(qd.Document.open(out)) == views(qd.Document.open(source))


def test_every_xml_part_parses_with_expat_in_namespace_mode(saved):
    for name, data in parts(saved[1])[0].items():
        if name.endswith((".xml", ".rels")):
            xml.parsers.expat.ParserCreate(namespace_separator=" ").Parse(data, True)


def test_python_docx_reads_the_saved_package_alike(saved):
    source, out = saved
    try:
        docx.Document(io.BytesIO(source))
    except Exception:  # noqa: BLE001 - hand-made packages leave out what python-docx insists on
        pytest.skip("python-docx does not open the source package")

    def seen(data):
        d = docx.Document(io.BytesIO(data))
        return {
            "paragraphs": [p.text for p in d.paragraphs],
            "tables": [[[c.text for c in row.cells] for row in t.rows] for t in d.tables],
            "sections": [(s.page_width, s.page_height, s.orientation, s.left_margin) for s in d.sections],
            "headers": [[p.text for p in s.header.paragraphs] for s in d.sections],
            "footers": [[p.text for p in s.footer.paragraphs] for s in d.sections],
            "pictures": [(i.width, i.height) for i in d.inline_shapes],
        }

    assert seen(out) == seen(source)


def test_saves_are_deterministic(tmp_path):
    source = python_docx_bytes(report)
    document = qd.Document.open(source)
    first = document.save()
    assert document.save() == first
    # The clock defaults to the document's timestamp.
    assert document.save(now=document.timestamp) == first
    document.timestamp = "2025-02-03T04:05:06.789Z"
    assert document.save() == document.save(now="2025-02-03T04:05:06.789Z")
    # Another process, another address space and hash seed: the same bytes.
    (tmp_path / "in.docx").write_bytes(source)
    script = ("import sys, _quillmere_docx as qd; "
              "sys.stdout.buffer.write(qd.Document.open_path(sys.argv[1]).save())")
    other = subprocess.run([sys.executable, "-c", script, str(tmp_path / "in.docx")],
                           check=True, capture_output=True, env={**os.environ, "PYTHONHASHSEED": "123"}).stdout
    assert other == first


@pytest.mark.parametrize("now,ok", [
    ("2024-05-01T12:00:00Z", False),
    ("2024-05-01 12:00:00.000Z", False),
    ("2024-05-01T12:00:00.000z", False),
    ("", False),
    ("xxxxxxxxxxTxxxxxxxxxxxxZ", True),
    ("2024-05-01T12:00:00.000Z", True),
])
def test_the_clock_is_checked_by_its_shape(blank_document, now, ok):
    if ok:
        assert blank_document.save(now=now)
        return
    with pytest.raises(qd.ParseError) as info:
        blank_document.save(now=now)
    assert str(info.value) == CLOCK_MESSAGE


CORE = ('<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" '
        'xmlns:dcterms="http://purl.org/dc/terms/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">{}'
        '</cp:coreProperties>')
MODIFIED = '<dcterms:modified xsi:type="dcterms:W3CDTF">{}</dcterms:modified>'


@pytest.mark.parametrize("present,kwargs,expected", [
    ("", {}, ""),
    ("", {"modified_by": ""}, ""),
    ("", {"modified_by": None, "update_modified_date": False}, ""),
    ("<cp:lastModifiedBy>old</cp:lastModifiedBy>" + MODIFIED.format("2000-01-01T00:00:00Z"),
     {"modified_by": "A & B", "update_modified_date": True},
     "<cp:lastModifiedBy>A &amp; B</cp:lastModifiedBy>" + MODIFIED.format("2024-05-01T12:00:00.000Z")),
    ("<dc:title xmlns:dc=\"d\">t</dc:title>", {"modified_by": "me"},
     "<dc:title xmlns:dc=\"d\">t</dc:title><cp:lastModifiedBy>me</cp:lastModifiedBy>"),
    ("", {"update_modified_date": True}, MODIFIED.format("2024-05-01T12:00:00.000Z")),
])
def test_core_properties_on_request(present, kwargs, expected):
    core = CORE.format(present).encode()
    document = qd.Document.open(package([
        ("word/document.xml", f'<w:document xmlns:w="{W}"><w:body/></w:document>'.encode()),
        ("docProps/core.xml", core)]))
    out = parts(document.save(now="2024-05-01T12:00:00.000Z", **kwargs))[0]["docProps/core.xml"]
    if not expected:
        assert out == core
    else:
        assert out.decode() == CORE.format(expected)


def test_argument_and_borrow_errors(blank_document, tmp_path):
    with pytest.raises(TypeError):
        blank_document.save(1)
    with pytest.raises(TypeError):
        blank_document.save_path(str(tmp_path / "x.docx").encode())
    blank_document.save_path(tmp_path / "pathlike.docx")
    assert (tmp_path / "pathlike.docx").read_bytes() == blank_document.save()
    hold = getattr(qd, "_while_exclusively_borrowed_for_tests", None)
    if hold is None:
        pytest.skip("module installed without test hooks (use `make install`)")
    for call in (blank_document.save, lambda: blank_document.save_path(tmp_path / "never.docx")):
        with pytest.raises(RuntimeError, match="^Already mutably borrowed$"):
            hold(blank_document, call)
    assert not (tmp_path / "never.docx").exists()


def test_a_repeated_identity_is_saved_as_it_was_read():
    document = qd.Document.open(repeated_identities())
    ids = document.paragraph_ids
    assert ids[0] == "11111111" and ids[2] not in ("11111111", "22222222")
    for out in (document.save(), full_road_save(document)):
        main = parts(out)[0]["word/document.xml"].decode()
        assert re.findall(r'w14:paraId="([0-9A-F]{8})"', main) == ["11111111", "22222222", "11111111"]
    # The document itself still reads with the fresh identity.
    assert document.paragraph_ids == ids


def test_a_footnote_hyperlink_gets_the_footnotes_relationships_part():
    out = parts(full_road_save(qd.Document.open(hand_made_main_xml())))[0]
    assert "word/_rels/main.xml.rels" in out
    assert b'Target="https://example.com/?a=1&amp;b=2"' in out["word/_rels/main.xml.rels"]
    assert b'r:id="rIdLink"' in out["word/main.xml"]


# ---- save_path ----

def current_umask():
    mask = os.umask(0)
    os.umask(mask)
    return mask


def test_save_path_creates_a_file_with_the_umask_applied(blank_document, tmp_path):
    target = tmp_path / "new.docx"
    blank_document.save_path(str(target))
    assert stat.S_IMODE(target.stat().st_mode) == 0o666 & ~current_umask()
    assert target.read_bytes() == blank_document.save()
    assert sorted(os.listdir(tmp_path)) == ["new.docx"]


def test_save_path_keeps_the_bits_of_an_existing_file_and_follows_links(blank_document, tmp_path):
    target = tmp_path / "existing.docx"
    target.write_bytes(b"old contents that are longer than nothing")
    os.chmod(target, 0o640)
    link = tmp_path / "link.docx"
    link.symlink_to("existing.docx")
    blank_document.save_path(link)
    assert link.is_symlink() and os.readlink(link) == "existing.docx"
    assert stat.S_IMODE(target.stat().st_mode) == 0o640
    assert target.read_bytes() == blank_document.save()
    assert sorted(os.listdir(tmp_path)) == ["existing.docx", "link.docx"]


def test_save_path_writes_a_device_in_place(blank_document):
    blank_document.save_path("/dev/null")
    assert stat.S_ISCHR(os.stat("/dev/null").st_mode)


@pytest.mark.parametrize("name,kind", [("missing/out.docx", FileNotFoundError), ("", IsADirectoryError)])
def test_save_path_failures_name_the_path(blank_document, tmp_path, name, kind):
    path = str(tmp_path / name) if name else str(tmp_path)
    with pytest.raises(kind) as info:
        blank_document.save_path(path)
    assert info.value.filename == path
    assert info.value.errno is not None


def test_a_failed_write_leaves_the_old_file_and_no_temporary_file(tmp_path):
    source = python_docx_bytes(report)
    target = tmp_path / "big.docx"
    old = os.urandom(200_000)
    target.write_bytes(old)
    limit = 4096
    assert len(qd.Document.open(source).save()) > limit

    def child():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
        try:
            qd.Document.open(source).save_path(target)
        except OSError:
            os._exit(0)
        os._exit(1)

    pid = os.fork()
    if pid == 0:
        try:
            child()
        finally:
            os._exit(2)
    _, status = os.waitpid(pid, 0)
    assert os.waitstatus_to_exitcode(status) == 0
    assert target.read_bytes() == old
    assert os.listdir(tmp_path) == ["big.docx"]


def test_a_row_keeps_the_grid_columns_it_leaves_empty():
    saved = parts(full_road_save(qd.Document.open(hand_made_stories())))[0]["word/document.xml"]
    assert b'<w:trPr><w:gridBefore w:val="1"/><w:wBefore w:w="1000" w:type="dxa"/></w:trPr>' in saved
