"""Content-control listings of python-docx packages with hand-written w:sdt XML: the snapshot
records, the story order, the limits, the query and the refusals."""

import hashlib
import io
import json
import zipfile

import docx
import pytest
from lxml import etree

import _quillmere_docx as qd

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
W14 = "http://schemas.microsoft.com/office/word/2010/wordml"
DECLARATIONS = f'xmlns:w="{W}" xmlns:w14="{W14}" xmlns:r="{R}"'
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"


def compact(value):
    return json.dumps(value, separators=(",", ":"), ensure_ascii=False)


def base_parts():
    buf = io.BytesIO()
    docx.Document().save(buf)
    with zipfile.ZipFile(io.BytesIO(buf.getvalue())) as z:
        return {name: z.read(name) for name in z.namelist()}


def build(body, extra_parts=(), relationships=(), content_types=()):
    """A python-docx package whose body is `body`, with extra parts, their relationships from the
    main part and their content-type overrides."""
    parts = base_parts()
    parts["word/document.xml"] = f"<w:document {DECLARATIONS}><w:body>{body}</w:body></w:document>".encode()
    if relationships:
        rels = parts["word/_rels/document.xml.rels"].decode()
        added = "".join(f'<Relationship Id="{i}" Type="{REL}/{t}" Target="{target}"/>' for i, t, target in relationships)
        parts["word/_rels/document.xml.rels"] = rels.replace("</Relationships>", added + "</Relationships>").encode()
    if content_types:
        types = parts["[Content_Types].xml"].decode()
        added = "".join(f'<Override PartName="/{name}" ContentType="{ct}"/>' for name, ct in content_types)
        parts["[Content_Types].xml"] = types.replace("</Types>", added + "</Types>").encode()
    for name, data in extra_parts:
        parts[name] = data.encode()
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in parts.items():
            z.writestr(name, data)
    return buf.getvalue()


def open_doc(body, **parts):
    return qd.Document.open(build(body, **parts))


def para(pid, inner=""):
    return f'<w:p w14:paraId="{pid}">{inner}</w:p>'


def run(text):
    return f"<w:r><w:t xml:space=\"preserve\">{text}</w:t></w:r>"


def tag(value):
    return f'<w:tag w:val="{value}"/>'


def sdt(content, props=""):
    return f"<w:sdt><w:sdtPr>{props}</w:sdtPr><w:sdtContent>{content}</w:sdtContent></w:sdt>"


def by_id(listing):
    return {c["controlId"]: c for c in listing["controls"]}


def test_empty_listing_is_the_fixed_text():
    doc = open_doc(para("00000001", run("plain")))
    assert len(compact(doc.list_content_controls())) == 172
    assert compact(doc.list_content_controls()) == (
        '{"schemaVersion":1,"anchorScope":"snapshot","includedStories":["body","headers","footers",'
        '"footnotes","endnotes","comments"],"controls":[],"complete":true,"diagnostics":[]}')


@pytest.mark.parametrize("kwargs,failure", [
    ({"max_controls": 0}, ("invalid-options", "maxControls must be at least 1")),
    ({"max_controls": 1}, None),
    ({"max_controls": 1000000}, None),
    ({"max_controls": 1000001}, ("limit-exceeded", "maxControls may be at most 1000000")),
    ({"max_bytes": 1023}, ("invalid-options", "maxBytes must be at least 1024")),
    ({"max_bytes": 1024}, None),
    ({"max_bytes": 67108864}, None),
    ({"max_bytes": 67108865}, ("limit-exceeded", "maxBytes may be at most 67108864")),
    ({"stories": []}, ("invalid-options", "stories must name at least one category")),
])
def test_option_bounds(kwargs, failure):
    doc = open_doc(para("00000001", run("x")))
    if failure is None:
        assert doc.list_content_controls(**kwargs)["controls"] == []
        return
    with pytest.raises(qd.ExportError) as raised:
        doc.list_content_controls(**kwargs)
    assert list(raised.value.failure) == ["code", "target", "message"]
    assert raised.value.failure == {"code": failure[0], "target": None, "message": failure[1]}


def test_included_stories_are_sorted_without_repeats():
    doc = open_doc(para("00000001", run("x")))
    got = doc.list_content_controls(stories=["comments", "body", "footers", "body"])
    assert got["includedStories"] == ["body", "footers", "comments"]


BODY = (
    para("00000001",
         sdt(run("one") + sdt(run("inner"), '<w:tag w:val="in"/>'), '<w:tag w:val="Name"/><w:id w:val="12"/>')
         + sdt(run("two"), '<w:tag w:val="name"/><w:alias w:val="A"/><w:lock w:val="contentLocked"/>'))
    + sdt(para("00000002", run("first")) + para("00000003", run("second")),
          '<w:tag w:val="blk"/><w:text w:multiLine="1"/>')
    + sdt('<w:tbl><w:tr><w:tc>' + para("00000004", run("cell")) + '</w:tc></w:tr></w:tbl>' + para("00000005"),
          '<w:tag w:val="tbl"/>')
    + sdt(para("00000006", '<w:ins w:id="1" w:author="a"><w:r><w:t>new</w:t></w:r></w:ins>')
          + '<w:tbl><w:tr><w:tc>' + para("00000007", run("c")) + '</w:tc></w:tr></w:tbl>' + para("00000008"),
          '<w:tag w:val="trk"/>')
    + para("00000009", sdt(run("p"), '<w:tag w:val="pt"/><w:text/>'))
)


def test_controls_of_the_body():
    listing = open_doc(BODY).list_content_controls()
    controls = by_id(listing)
    first, second, nested = controls["body|00000001|0"], controls["body|00000001|1"], controls["body|00000001|0|0"]
    assert (first["tag"], first["ooxmlId"], first["placement"]) == ("Name", "12", "inline")
    assert first["value"] == {"kind": "unavailable", "reason": "non-text-content"}
    assert nested["parentControlId"] == "body|00000001|0" and nested["value"] == {"kind": "text", "text": "inner"}
    assert second["effectiveLock"] == {"content": True, "control": False, "known": True}
    assert second["value"] == {"kind": "text", "text": "two"}
    assert first["multiLine"] is None
    blocks = [c for c in listing["controls"] if c["placement"] == "block"]
    by_tag = {c["tag"]: c for c in blocks}
    assert by_tag["blk"]["value"] == {"kind": "text", "text": "first\nsecond"}
    assert by_tag["tbl"]["value"] == {"kind": "unavailable", "reason": "non-text-content"}
    assert by_tag["trk"]["value"] == {"kind": "unavailable", "reason": "tracked-revisions"}
    plain = [c for c in listing["controls"] if c["tag"] == "pt"][0]
    assert plain["controlType"] == "plainText" and plain["multiLine"] is False
    for c in listing["controls"]:
        assert c["anchor"] == {"kind": "control", "story": "body", "controlId": c["controlId"]} or c["anchor"]["kind"] == "control"
        assert list(c) == ["controlId", "ooxmlId", "controlType", "tag", "alias", "lock", "showingPlaceholder",
                           "dataBound", "placement", "anchor", "parentControlId", "value", "multiLine",
                           "effectiveLock"]


def test_listing_twice_gives_the_same_bytes():
    data = build(BODY)
    assert compact(qd.Document.open(data).list_content_controls()) == compact(
        qd.Document.open(data).list_content_controls())


@pytest.mark.parametrize("query,tags", [
    ({"kind": "tag", "tag": "Name"}, ["Name"]),
    (["tag", "Name"], ["Name"]),
    ({"kind": "tag", "tag": " Name"}, []),
    ({"kind": "tag", "tag": ""}, []),
    ({"kind": "ooxmlId", "ooxmlId": "12"}, ["Name"]),
    ({"kind": "alias", "alias": "A"}, ["name"]),
    ({"kind": "id", "controlId": "body|00000001|0|0"}, ["in"]),
    ({"kind": "id", "controlId": ""}, []),
])
def test_query_matches_exact_bytes(query, tags):
    doc = open_doc(BODY)
    assert [c["tag"] for c in doc.find_content_controls(query)["controls"]] == tags


@pytest.mark.parametrize("query,message", [
    ({"kind": "tag"}, "missing field `tag` at line 1 column 15"),
    ({"kind": "tag", "tag": "x", "alias": "y"}, "unknown field `alias`, expected `tag` at line 1 column 41"),
    ({"kind": "name", "tag": "x"}, "unknown variant `name`, expected one of `id`, `tag`, `ooxmlId`, `alias` "
                                  "at line 1 column 28"),
    ({"kind": "ooxmlId", "ooxmlId": 12}, "invalid type: integer `12`, expected a string at line 1 column 34"),
    (["tag"], "invalid length 0, expected struct variant ContentControlQuery::Tag with 1 element "
              "at line 1 column 7"),
    (["tag", "a", "b"], "invalid length 2, expected 1 element in sequence at line 1 column 17"),
    ("tag", "invalid type: string \"tag\", expected internally tagged enum ContentControlQuery "
            "at line 1 column 5"),
])
def test_invalid_queries(query, message):
    doc = open_doc(para("00000001", run("x")))
    with pytest.raises(ValueError) as raised:
        doc.find_content_controls(query)
    assert str(raised.value) == "invalid query: " + message
    # The query is read before the story names are matched.
    with pytest.raises(ValueError) as raised:
        doc.find_content_controls(query, stories=["bodies"])
    assert str(raised.value) == "invalid query: " + message


def test_stories_given_as_a_str():
    doc = open_doc(para("00000001", run("x")))
    with pytest.raises(TypeError):
        doc.list_content_controls(stories="body")
    with pytest.raises(TypeError):
        doc.find_content_controls({"kind": "tag", "tag": "x"}, stories="body")


def test_exact_fit_and_control_count():
    doc = open_doc(BODY)
    length = len(compact(doc.list_content_controls()).encode())
    assert len(compact(doc.list_content_controls(max_bytes=length)).encode()) == length
    with pytest.raises(qd.ExportError) as raised:
        doc.list_content_controls(max_bytes=length - 1)
    assert raised.value.failure["message"] == f"the read serializes to more than maxBytes {length - 1} bytes"
    count = len(doc.list_content_controls()["controls"])
    with pytest.raises(qd.ExportError) as raised:
        doc.list_content_controls(max_controls=count - 1)
    assert raised.value.failure == {"code": "limit-exceeded", "target": None,
                                    "message": f"the read holds {count} content controls, more than maxControls {count - 1}"}
    assert len(doc.find_content_controls({"kind": "tag", "tag": "Name"}, max_controls=1)["controls"]) == 1


def header_package(header_body, body_refs):
    hdr = f"<w:hdr {DECLARATIONS}>{header_body}</w:hdr>"
    body = para("00000001", run("x")) + f"<w:sectPr>{body_refs}</w:sectPr>"
    return build(body, extra_parts=[("word/header1.xml", hdr)],
                 relationships=[("rIdH1", "header", "header1.xml")],
                 content_types=[("word/header1.xml",
                                 "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml")])


def test_header_controls_omitted_from_a_body_listing():
    header = "".join(para(f"0000010{i}", sdt(run(f"h{i}"), f'<w:tag w:val="h{i}"/>')) for i in range(3))
    doc = qd.Document.open(header_package(header, '<w:headerReference w:type="default" r:id="rIdH1"/>'))
    full = doc.list_content_controls()
    assert [c["tag"] for c in full["controls"]] == ["h0", "h1", "h2"]
    for got in (doc.list_content_controls(stories=["body"]),
                doc.find_content_controls({"kind": "tag", "tag": "none"}, stories=["body"])):
        assert got["controls"] == [] and got["complete"] is True
        assert got["diagnostics"] == [{
            "code": "stories-omitted", "severity": "info", "anchor": None,
            "message": '3 content controls in headers stories are not included; select "headers" to include them.'}]


def test_a_header_part_read_by_two_stories():
    header = para("00000101", sdt(run("h"), '<w:tag w:val="h"/>'))
    hdr = f"<w:hdr {DECLARATIONS}>{header}</w:hdr>"
    body = para("00000001", run("x")) + (
        '<w:sectPr><w:headerReference w:type="default" r:id="rIdH1"/>'
        '<w:headerReference w:type="first" r:id="rIdH2"/></w:sectPr>')
    data = build(body, extra_parts=[("word/header1.xml", hdr)],
                 relationships=[("rIdH1", "header", "header1.xml"), ("rIdH2", "header", "header1.xml")],
                 content_types=[("word/header1.xml",
                                 "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml")])
    listing = qd.Document.open(data).list_content_controls()
    assert [c["tag"] for c in listing["controls"]] == ["h"]
    infos = [d for d in listing["diagnostics"] if d["code"] == "ambiguous-identity"]
    assert [d["severity"] for d in infos] == ["info"]
    assert "reads part word/header1.xml as story" in infos[0]["message"]
    assert listing["complete"] is True


def test_footnotes_in_note_id_order():
    notes = "".join(f'<w:footnote w:id="{i}">' + para(f"0000020{n}", sdt(run(i), tag(i))) + "</w:footnote>"
                    for n, i in enumerate(["10", "2", "x"]))
    part = f"<w:footnotes {DECLARATIONS}>{notes}</w:footnotes>"
    refs = "".join(f'<w:r><w:footnoteReference w:id="{i}"/></w:r>' for i in ["10", "2", "x"])
    data = build(para("00000001", refs), extra_parts=[("word/footnotes.xml", part)],
                 relationships=[("rIdF", "footnotes", "footnotes.xml")],
                 content_types=[("word/footnotes.xml",
                                 "application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml")])
    listing = qd.Document.open(data).list_content_controls()
    assert [c["tag"] for c in listing["controls"]] == ["x", "2", "10"]


def test_comment_controls_are_source_held_with_a_checked_anchor():
    comment = '<w:comment w:id="1" w:author="a">' + para("00000301", sdt(run("c"), tag("cm"))) + "</w:comment>"
    part = f"<w:comments {DECLARATIONS}>{comment}</w:comments>"
    body = para("00000001", '<w:commentRangeStart w:id="1"/>' + run("x") + '<w:commentRangeEnd w:id="1"/>'
                + '<w:r><w:commentReference w:id="1"/></w:r>')
    data = build(body, extra_parts=[("word/comments.xml", part)],
                 relationships=[("rIdC", "comments", "comments.xml")],
                 content_types=[("word/comments.xml",
                                 "application/vnd.openxmlformats-officedocument.wordprocessingml.comments+xml")])
    listing = qd.Document.open(data).list_content_controls()
    held = [c for c in listing["controls"] if c["tag"] == "cm"]
    assert len(held) == 1
    control = held[0]
    assert control["value"] == {"kind": "unavailable", "reason": "unsupported-story"}
    anchor = control["anchor"]
    assert anchor["kind"] == "sourcePart" and anchor["part"] == "word/comments.xml"
    with zipfile.ZipFile(io.BytesIO(data)) as z:
        part_bytes = z.read(anchor["part"])
    assert anchor["partSha256"] == hashlib.sha256(part_bytes).hexdigest()
    element = etree.fromstring(part_bytes)
    for index in anchor["path"]:
        element = [child for child in element if isinstance(child.tag, str)][index]
    assert element.tag == f"{{{W}}}sdt"
    assert control["controlId"] == "word/comments.xml#" + "/".join(map(str, anchor["path"]))
    assert [c for c in qd.Document.open(data).find_content_controls({"kind": "tag", "tag": "cm"},
                                                                      stories=["comments"])["controls"]] == [control]


@pytest.mark.parametrize("depth,refused", [(33, False), (34, True)])
def test_nested_inline_controls_within_the_depth_bound(depth, refused):
    inner = run("x")
    for i in range(depth):
        inner = sdt(inner, tag(f"d{i}"))
    doc = open_doc(para("00000001", inner))
    if not refused:
        controls = doc.list_content_controls()["controls"]
        assert len(controls) == depth
        assert controls[-1]["controlId"] == "body|00000001|0" + "|0" * (depth - 1)
        return
    with pytest.raises(qd.ExportError) as raised:
        doc.list_content_controls()
    assert raised.value.failure == {"code": "limit-exceeded", "target": None,
                                    "message": "content is nested more than 32 levels deep"}


@pytest.mark.parametrize("props,multi_line", [
    ('<w:text w:multiLine="1"/>', True),
    ("<w:text/>", False),
    ("", None),
])
def test_multi_line_of_text_controls(props, multi_line):
    for body in (para("00000001", sdt(run("x"), tag("c") + props)), sdt(para("00000002", run("x")), tag("c") + props)):
        [control] = open_doc(body).list_content_controls()["controls"]
        assert control["multiLine"] is multi_line


def test_a_page_break_makes_a_block_value_unavailable():
    body = sdt(para("00000001", run("a")) + para("00000002", '<w:r><w:br w:type="page"/></w:r>'), tag("b"))
    [control] = open_doc(body).list_content_controls()["controls"]
    assert control["value"] == {"kind": "unavailable", "reason": "non-text-content"}
    line = sdt(para("00000001", run("a") + "<w:r><w:br/></w:r>" + run("b")), tag("b"))
    [control] = open_doc(line).list_content_controls()["controls"]
    assert control["value"] == {"kind": "text", "text": "a\nb"}


def test_controls_held_only_in_a_raw_block():
    body = (para("00000001", run("a")) + '<x:raw xmlns:x="urn:x">'
            + sdt(para("00000002", run("r")), tag("outer") + '<w:lock w:val="contentLocked"/>') + "</x:raw>"
            + para("00000003", run("b")))
    controls = open_doc(body).list_content_controls()["controls"]
    assert [c["tag"] for c in controls] == ["outer"]
    [held] = controls
    assert held["value"] == {"kind": "unavailable", "reason": "unsupported-story"}
    assert held["placement"] == "block" and held["anchor"]["story"] == "body"
    assert held["anchor"]["controlId"] == held["controlId"]
    assert held["effectiveLock"] == {"content": True, "control": False, "known": True}


@pytest.mark.parametrize("placeholder", ["", "<w:showingPlcHdr/>"])
def test_tracked_formatting_seen_only_in_the_source_makes_the_value_unavailable(placeholder):
    # The editing document holds no formatting change; the package's XML, matched to the control
    # by its properties with the placeholder flag left out, says it is tracked.
    change = '<w:rPrChange w:id="1" w:author="a"><w:rPr/></w:rPrChange>'
    tracked_mark = para("00000001", f"<w:pPr><w:rPr>{change}</w:rPr></w:pPr>" + run("x"))
    tracked_run = f'<w:r><w:rPr><w:b/>{change}</w:rPr><w:t>y</w:t></w:r>'
    body = (sdt(tracked_mark, tag("block") + placeholder)
            + para("00000002", sdt(tracked_run, tag("inline") + placeholder) + sdt(run("z"), tag("plain") + placeholder)))
    values = {c["tag"]: c["value"] for c in open_doc(body).list_content_controls()["controls"]}
    tracked = {"kind": "unavailable", "reason": "tracked-revisions"}
    assert values == {"block": tracked, "inline": tracked, "plain": {"kind": "text", "text": "z"}}


def test_source_facts_are_read_in_the_part_of_each_controls_story():
    # One properties XML in the body, where the source marks the run tracked, and in a header,
    # where it does not: each control's facts come from its own story's part, in whatever order
    # the stories' controls come (the body, a cell of the body's, the header, a nested control).
    change = '<w:rPrChange w:id="1" w:author="a"><w:rPr/></w:rPrChange>'
    tracked_run = f'<w:r><w:rPr><w:b/>{change}</w:rPr><w:t>y</w:t></w:r>'
    same = tag("same")
    cell = f'<w:tbl><w:tr><w:tc>{para("00000003", sdt(run("c"), tag("cell")))}</w:tc></w:tr></w:tbl>'
    body = (para("00000001", sdt(tracked_run, same)) + cell
            + para("00000002", sdt(run("a") + sdt(run("n"), tag("nested")), tag("outer")))
            + '<w:sectPr><w:headerReference w:type="default" r:id="rIdH1"/></w:sectPr>')
    hdr = f"<w:hdr {DECLARATIONS}>{para('00000101', sdt(run('h'), same))}</w:hdr>"
    data = build(body, extra_parts=[("word/header1.xml", hdr)],
                 relationships=[("rIdH1", "header", "header1.xml")],
                 content_types=[("word/header1.xml",
                                 "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml")])
    controls = qd.Document.open(data).list_content_controls()["controls"]
    got = [(c["tag"], c["anchor"]["story"] == "body" or c["anchor"]["story"].startswith("body:"), c["value"])
           for c in controls]
    assert got == [("same", True, {"kind": "unavailable", "reason": "tracked-revisions"}),
                   ("cell", True, {"kind": "text", "text": "c"}),
                   ("outer", True, {"kind": "unavailable", "reason": "non-text-content"}),
                   ("nested", True, {"kind": "text", "text": "n"}),
                   ("same", False, {"kind": "text", "text": "h"})]
