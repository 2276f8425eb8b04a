"""The exports' and listings' objects against their JSON text: over every package the session opened,
the results of export_structured, export_markdown, list_content_controls and find_content_controls,
built from the engine's records, must be what the engine's compact JSON text of the same result
reads as through the interpreter's json module, with the same key order and the same value types,
or the same refusal. The text road is reached through a test hook."""
import sys

import pytest

import _quillmere_docx as qd
import fixture_corpus
from conftest import package

VIEWS = ["accepted", "original", "markup"]
ALL_STORIES = ["body", "headers", "footers", "footnotes", "endnotes", "comments"]
W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"

through_text = getattr(qd, "_with_text_results_for_tests", None)
pytestmark = pytest.mark.skipif(through_text is None,
                                reason="module installed without test hooks (use `make install`)")


def strictly_equal(a, b):
    """Equal values of identical types, dictionaries in the same key order; a float by its repr,
    so that -0.0 and 0.0 differ. An explicit stack: exports nest deep."""
    pending = [(a, b)]
    pop, extend = pending.pop, pending.extend
    while pending:
        x, y = pop()
        kind = type(x)
        if kind is not type(y):
            return False
        if kind is dict:
            if list(x) != list(y):
                return False
            # The same keys in the same order, so their values pair up in order.
            extend(zip(x.values(), y.values()))
        elif kind is list:
            if len(x) != len(y):
                return False
            extend(zip(x, y))
        elif kind is float:
            if repr(x) != repr(y):
                return False
        elif x != y:
            return False
    return True


def answer(call):
    try:
        return ("ok", call())
    except Exception as error:  # the refusal itself is what is compared
        return ("refused", type(error), str(error), getattr(error, "code", None), getattr(error, "failure", None))


def assert_roads_agree(call, where, ours=None):
    """`ours`, when given, is the answer the objects already gave to `call`."""
    if ours is None:
        ours = answer(call)
    text = answer(lambda: through_text(call))
    assert ours[0] == text[0], (where, ours[:3], text[:3])
    if ours[0] == "ok":
        assert strictly_equal(ours[1], text[1]), where
    else:
        assert ours[1:4] == text[1:4] and strictly_equal(ours[4], text[4]), (where, ours, text)


def assert_document_agrees(document, where, byte_limits=(8388608, 1024)):
    # The C++ differential test sweeps the limits over the same packages; here every package of the
    # session meets each view and story selection whole, and one view every limit that truncates
    # (every combination for every package cost the suite a quarter of an hour).
    for view in VIEWS:
        for stories in (None, ALL_STORIES):
            for max_blocks, max_bytes in [(10000, byte_limits[0])] + (
                    [(b, m) for b in (10000, 5) for m in byte_limits][1:] if view == VIEWS[0] else []):
                options = dict(revision_view=view, stories=stories, max_blocks=max_blocks, max_bytes=max_bytes)
                for method in (document.export_structured, document.export_markdown):
                    assert_roads_agree(lambda: method(**options), (where, method.__name__, options))
    for stories in (None, ALL_STORIES):
        listing = answer(lambda: document.list_content_controls(stories=stories))
        assert_roads_agree(lambda: document.list_content_controls(stories=stories), (where, "list", stories), listing)
        tags = sorted({c["tag"] for c in listing[1]["controls"] if c["tag"] is not None}) if listing[0] == "ok" else []
        for tag in tags[:1] + ["no such tag"]:
            query = {"kind": "tag", "tag": tag}
            assert_roads_agree(lambda: document.find_content_controls(query, stories=stories), (where, "find", tag))


# Compact texts as the engine's writers spell them: every escape they write, text beyond ASCII,
# numbers of each form, and containers empty and nested.
COMPACT_TEXTS = [
    '{"a":1,"b":[true,false,null],"c":{}}',
    '{"z":"","y":[],"x":[[],{}],"w":{"v":{"u":[1]}}}',
    r'["q\"b\\s\/ \b\f\n\r\t \u0000\u001f","é中😀"]',
    '[0,-1,9223372036854775807,-9223372036854775808,123456789012345678901234567890]',
    '[1.5,-0.0,0.1,1e-7,2.5e+300,1E5,6.02e23,-1e-320]',
    '{"k":1,"k2":{"k":2},"list":[{"k":3},{"k":4}]}',
    '"only a string"',
    '42',
]


@pytest.mark.parametrize("text", COMPACT_TEXTS)
def test_result_objects_are_what_json_loads_gives(text):
    import json
    built = qd._result_objects_for_tests(text)
    assert strictly_equal(built, json.loads(text)), text


def test_result_objects_share_one_str_per_key():
    built = qd._result_objects_for_tests('[{"key":1},{"key":2}]')
    assert [k for k in built[0]][0] is [k for k in built[1]][0] is sys.intern("key")


def test_an_export_shares_one_interned_str_per_key_and_name():
    # Interned, as the caller's own literals are: a comparison such as result["kind"] == "paragraph"
    # and a lookup by a literal key match by identity.
    body = ('<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>bold</w:t></w:r><w:r><w:tab/><w:t>plain</w:t></w:r></w:p>'
            '<w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/>')
    document = qd.Document.open(package([("word/document.xml",
                                          f'<w:document xmlns:w="{W}"><w:body>{body}</w:body></w:document>'.encode())]))
    for view in VIEWS:
        call = lambda: document.export_structured(revision_view=view)
        result = call()
        assert strictly_equal(result, through_text(call)), view
        seen, pending = {}, [result]
        while pending:
            value = pending.pop()
            if type(value) is dict:
                for key in value:
                    assert seen.setdefault(key, key) is key, (view, key)
                    assert sys.intern(key) is key, (view, key)
                if type(value.get("kind")) is str:
                    assert sys.intern(value["kind"]) is value["kind"], (view, value["kind"])
                pending.extend(value.values())
            elif type(value) is list:
                pending.extend(value)


@pytest.mark.parametrize("text", ['{"a":', '[1,2', '{"a" 1}x', '[tru]', '"\\x"', '["\\ud800"]', '[1]]', '1 2'])
def test_a_text_that_does_not_read_raises_docx_error(text):
    with pytest.raises(qd.DocxError):
        qd._result_objects_for_tests(text)


def test_refusals_take_the_same_road():
    document = qd.Document.open(package([("word/document.xml", f'<w:document xmlns:w="{W}"><w:body/></w:document>'.encode())]))
    for options in (dict(stories=[]), dict(max_blocks=0), dict(max_bytes=1023), dict(max_bytes=67108865)):
        assert_roads_agree(lambda: document.export_structured(**options), options)
        assert_roads_agree(lambda: document.export_markdown(**options), options)
    assert_roads_agree(lambda: document.list_content_controls(max_controls=0), "max_controls 0")


@pytest.mark.runs_last
@pytest.mark.parametrize("shard", range(fixture_corpus.SHARDS))
def test_every_opened_package_answers_as_its_json_text(shard):
    # Not the generated long documents: the C++ differential test covers a long one.
    opened = fixture_corpus.opened_packages(shard, largest=2_000_000)
    assert fixture_corpus.recorded_count(), "the session opened no package"
    for where, document, data, _ in opened:
        assert_document_agrees(document, where)


def test_tracked_run_formatting_among_plain_runs_is_seen_by_both_exports():
    # Paragraphs of plain runs whose middle run records a tracked change of its properties: its
    # earlier properties give the same marks (the paragraph is exported) or others (it is refused),
    # beside a paragraph of plain runs alone, in the body and in a cell. The exports' body keeps of
    # the runs' records only the tracked run's, which must still decide.
    author = 'w:author="Ann" w:date="2024-01-01T00:00:00Z"'
    plain = ('<w:r><w:t xml:space="preserve">plain </w:t></w:r>'
             '<w:r><w:rPr><w:i/></w:rPr><w:t xml:space="preserve">italic </w:t></w:r>')
    same = (f'<w:r><w:rPr><w:b/><w:rPrChange w:id="1" {author}><w:rPr><w:b/><w:sz w:val="30"/></w:rPr>'
            '</w:rPrChange></w:rPr><w:t xml:space="preserve">resized </w:t></w:r>')
    other = (f'<w:r><w:rPr><w:b/><w:rPrChange w:id="2" {author}><w:rPr/></w:rPrChange></w:rPr>'
             '<w:t xml:space="preserve">now bold </w:t></w:r>')
    paragraphs = "".join(f"<w:p>{plain}{middle}{plain}</w:p>" for middle in (same, other, ""))
    body = paragraphs + f"<w:tbl><w:tr><w:tc>{paragraphs}</w:tc></w:tr></w:tbl><w:p/>"
    document = qd.Document.open(package([("word/document.xml",
                                          f'<w:document xmlns:w="{W}"><w:body>{body}</w:body></w:document>'.encode())]))
    refused = "Tracked run formatting changes alter this paragraph's marks, which this view cannot reconstruct."
    for view in ("original", "markup"):
        for formatting in (True, False):
            options = dict(revision_view=view, include_formatting=formatting)
            result = document.export_structured(**options)
            kinds = [b["kind"] for b in result["stories"][0]["blocks"]]
            assert kinds[:3] == ["paragraph", "unsupported" if formatting else "paragraph", "paragraph"], options
            messages = [d["message"] for d in result["diagnostics"] if d["code"] == "unsupported-revision"]
            assert messages == ([refused] * 2 if formatting else []), options
            assert_roads_agree(lambda: document.export_structured(**options), options)
            assert_roads_agree(lambda: document.export_markdown(**options), options)


def test_a_long_package_without_controls_lists_as_the_session_would():
    # Past 32 MiB of parts in few elements: the listing may skip the session only while the
    # pieces a walk could visit stay within its budget, and answers as the session would: no
    # control, whole, nothing to report.
    text = "long text " * 350_000
    body = "".join(f"<w:p><w:r><w:t>{text}</w:t></w:r></w:p>" for _ in range(10))
    data = package([("word/document.xml", f'<w:document xmlns:w="{W}"><w:body>{body}</w:body></w:document>'.encode())])
    limits = {"max_" + name: 1 << 40 for name in ("xml_bytes", "xml_text_bytes")}
    document = qd.Document.open(data, limits=limits)
    for stories in (None, ["headers"]):
        expected = {"schemaVersion": 1, "anchorScope": "snapshot", "includedStories": stories or ALL_STORIES,
                    "controls": [], "complete": True, "diagnostics": []}
        assert strictly_equal(document.list_content_controls(stories=stories), expected), stories
        assert_roads_agree(lambda: document.list_content_controls(stories=stories), ("list", stories))
    found = document.find_content_controls({"kind": "tag", "tag": "t"})
    assert found["controls"] == [] and found["complete"] and found["diagnostics"] == [], found
    assert_roads_agree(lambda: document.find_content_controls({"kind": "tag", "tag": "t"}), "find")


def test_markdown_anchors_of_every_kind_answer_as_their_json_text():
    # The Markdown export's objects are made from its record, its anchors as a structured
    # export's: each kind is met here, with Markdown that the text road would escape.
    W14 = "http://schemas.microsoft.com/office/word/2010/wordml"
    cell = '<w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc>'
    body = (f'<w:p w14:paraId="0A000001"><w:r><w:t xml:space="preserve">"quoted" \\ back\tslash é 中 😀</w:t></w:r></w:p>'
            '<w:p w14:paraId="0A000002"><w:r><w:t>twice</w:t></w:r></w:p>'
            '<w:p w14:paraId="0A000002"><w:r><w:t>again</w:t></w:r></w:p>'
            f'<w:tbl><w:tr>{cell}{cell}</w:tr></w:tbl>'
            '<w:sdt><w:sdtPr><w:id w:val="7"/><w:tag w:val="t"/></w:sdtPr><w:sdtContent>'
            '<w:p><w:r><w:t>inside</w:t></w:r></w:p></w:sdtContent></w:sdt>'
            '<w:p><w:r><w:t>no id</w:t></w:r></w:p>')
    document = qd.Document.open(package([("word/document.xml", (
        f'<w:document xmlns:w="{W}" xmlns:w14="{W14}"><w:body>{body}</w:body></w:document>').encode())]))
    kinds = set()
    for view in VIEWS:
        result = document.export_markdown(revision_view=view)
        kinds |= {a["anchor"]["kind"] for a in result["anchors"]}
        assert_roads_agree(lambda: document.export_markdown(revision_view=view), view)
    assert {"paragraph", "table", "control"} <= kinds, kinds


def test_results_of_many_windows_answer_as_their_json_text():
    # The objects' building lets each story's blocks go a window at a time: more blocks than two
    # windows in the body and a footnote, tables among them, whole and cut by max_blocks at a
    # window's edge and inside one; the listing of controls past a window holds them to the end.
    W14 = "http://schemas.microsoft.com/office/word/2010/wordml"
    cell = '<w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc>'
    blocks = []
    for i in range(2600):
        if i % 500 == 7:
            blocks.append(f'<w:tbl><w:tr>{cell}{cell}</w:tr></w:tbl>')
        elif i % 2:
            blocks.append(f'<w:sdt><w:sdtPr><w:id w:val="{i}"/><w:tag w:val="t{i % 3}"/></w:sdtPr><w:sdtContent>'
                          f'<w:p><w:r><w:t>control {i}</w:t></w:r></w:p></w:sdtContent></w:sdt>')
        else:
            blocks.append(f'<w:p w14:paraId="{0x0A000000 + i:08X}"><w:r><w:rPr><w:b/></w:rPr><w:t>bold {i}</w:t></w:r>'
                          '<w:r><w:tab/><w:t>plain</w:t></w:r></w:p>')
    body = "".join(blocks) + '<w:p><w:r><w:footnoteReference w:id="1"/></w:r></w:p>'
    note = "".join(f"<w:p><w:r><w:t>note {i}</w:t></w:r></w:p>" for i in range(2100))
    document = qd.Document.open(package([
        ("word/document.xml", f'<w:document xmlns:w="{W}" xmlns:w14="{W14}"><w:body>{body}</w:body></w:document>'.encode()),
        ("word/footnotes.xml", f'<w:footnotes xmlns:w="{W}"><w:footnote w:id="1">{note}</w:footnote></w:footnotes>'.encode()),
        ("word/_rels/document.xml.rels", (
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/footnotes"'
            ' Target="footnotes.xml"/></Relationships>').encode())]))
    whole = document.export_structured(revision_view="accepted", stories=ALL_STORIES, max_blocks=1000000,
                                       max_bytes=67108864)
    assert [len(s["blocks"]) for s in whole["stories"] if s["kind"] in ("body", "footnote")] == [2601, 2100], \
        [(s["kind"], len(s["blocks"])) for s in whole["stories"]]
    for view in VIEWS:
        for max_blocks in (1000000, 1024, 3000):
            options = dict(revision_view=view, stories=ALL_STORIES, max_blocks=max_blocks, max_bytes=67108864)
            assert_roads_agree(lambda: document.export_structured(**options), options)
    listing = document.list_content_controls()
    assert len(listing["controls"]) == 1294, len(listing["controls"])
    assert_roads_agree(lambda: document.list_content_controls(), "list")
    assert_roads_agree(lambda: document.find_content_controls({"kind": "tag", "tag": "t1"}), "find")


def test_paragraphs_of_inline_controls_answer_as_their_json_text():
    # Paragraphs of plain runs and inline controls (nested, styled, of every property the listing
    # reports, in cells and in block controls) are seeded from the model's records, beside the
    # controls next to tracked changes and those holding a field, which are seeded through their
    # JSON form.
    W14 = "http://schemas.microsoft.com/office/word/2010/wordml"

    def sdt(properties, content):
        return f"<w:sdt><w:sdtPr>{properties}</w:sdtPr><w:sdtContent>{content}</w:sdtContent></w:sdt>"

    def run(text, properties=""):
        formatting = f"<w:rPr>{properties}</w:rPr>" if properties else ""
        return f'<w:r>{formatting}<w:t xml:space="preserve">{text}</w:t></w:r>'

    alone = sdt('<w:tag w:val="alone"/>', "")
    tabs = sdt('<w:tag w:val="tabs"/>', "<w:r><w:tab/></w:r>")

    inline = (
        sdt('<w:alias w:val="Name"/><w:tag w:val="name"/><w:id w:val="11"/><w:lock w:val="sdtContentLocked"/>'
            '<w:rPr><w:rFonts w:ascii="Courier New"/></w:rPr><w:text w:multiLine="1"/>',
            run("bold ", "<w:b/>") + run("plain") + "<w:r><w:tab/></w:r>")
        + sdt('<w:tag w:val="pick"/><w:dropDownList w:lastValue="b"><w:listItem w:displayText="A" w:value="a"/>'
              '<w:listItem w:displayText="B" w:value="b"/></w:dropDownList>', run("B"))
        + sdt('<w:tag w:val="when"/><w:dataBinding w:xpath="/r[1]/d[1]" w:storeItemID="{00000000-0000-0000-0000-000000000001}"/>'
              '<w:date w:fullDate="2024-05-01T00:00:00Z"><w:dateFormat w:val="d MMMM"/></w:date>', run("1 May"))
        + sdt('<w:tag w:val="hint"/><w:showingPlcHdr/>', run("Click here", "<w:i/>"))
        + sdt('<w:tag w:val="box"/><w14:checkbox><w14:checked w14:val="1"/></w14:checkbox>', run("X"))
        + sdt('<w:tag w:val="outer"/><w:lock w:val="contentLocked"/>',
              run("out ") + sdt('<w:tag w:val="inner"/><w:text/>', run("in")) + run(" out")))
    body = (f'<w:p w14:paraId="0B000001">{run("lead ")}{inline}{run(" tail")}</w:p>'
            f'<w:p>{alone}</w:p><w:tbl><w:tr><w:tc><w:p>{inline}</w:p></w:tc><w:tc><w:p>{tabs}</w:p></w:tc></w:tr></w:tbl>'
            + sdt('<w:tag w:val="block"/><w:alias w:val="Block"/><w:id w:val="12"/>',
                  f'<w:p>{inline}</w:p><w:p>{run("second")}</w:p>' + sdt('<w:tag w:val="deeper"/>', f"<w:p>{inline}</w:p>"))
            + f'<w:p><w:ins w:id="1" w:author="A" w:date="2024-01-01T00:00:00Z">{run("inserted")}</w:ins>{inline}</w:p>'
            + '<w:p>' + sdt('<w:tag w:val="changed"/>', '<w:r><w:rPr><w:b/><w:rPrChange w:id="2" w:author="A">'
                                                      '<w:rPr/></w:rPrChange></w:rPr><w:t>changed</w:t></w:r>') + '</w:p>'
            + '<w:p>' + sdt('<w:tag w:val="field"/>', '<w:fldSimple w:instr="PAGE"><w:r><w:t>1</w:t></w:r></w:fldSimple>')
            + '</w:p>')
    document = qd.Document.open(package([("word/document.xml", (
        f'<w:document xmlns:w="{W}" xmlns:w14="{W14}"><w:body>{body}</w:body></w:document>').encode())]))
    listed = document.list_content_controls()["controls"]
    assert {"name", "pick", "when", "hint", "box", "outer", "inner", "alone", "tabs", "block", "deeper"} <= {
        c["tag"] for c in listed}
    assert_document_agrees(document, "inline controls")
