"""export_structured and the content-control listings build their objects from the records: they
must be what the engine's JSON text of the same result reads as through json.loads, key order and
value types included, in every revision view, with every story, whole and cut short by each limit; past the
walk's depth bound the rest of a result is built from its text, and must read the same. Four
threads exporting one document at once get what one thread gets."""
import threading

import pytest

import _quillmere_docx as qd
import fixture_corpus
from conftest import package
from test_export_roads import ALL_STORIES, VIEWS, assert_roads_agree, strictly_equal, through_text

pytestmark = pytest.mark.skipif(through_text is None,
                                reason="module installed without test hooks (use `make install`)")

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
W14 = "http://schemas.microsoft.com/office/word/2010/wordml"
WP = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"
A = "http://schemas.openxmlformats.org/drawingml/2006/main"
PIC = "http://schemas.openxmlformats.org/drawingml/2006/picture"
NS = f'xmlns:w="{W}" xmlns:r="{R}" xmlns:w14="{W14}" xmlns:wp="{WP}" xmlns:a="{A}" xmlns:pic="{PIC}"'
REL = R + "/"


def part(root, content):
    return f"<{root} {NS}>{content}</{root}>".encode()


def para(text, pid=None, props="", runs=""):
    attr = f' w14:paraId="{pid}"' if pid else ""
    return f'<w:p{attr}>{props}<w:r><w:t xml:space="preserve">{text}</w:t></w:r>{runs}</w:p>'


def sdt(number, tag, alias, content, lock=""):
    lock_xml = f'<w:lock w:val="{lock}"/>' if lock else ""
    return (f'<w:sdt><w:sdtPr><w:alias w:val="{alias}"/><w:tag w:val="{tag}"/><w:id w:val="{number}"/>'
            f"{lock_xml}</w:sdtPr><w:sdtContent>{content}</w:sdtContent></w:sdt>")


def rich_package():
    """Every story kind, tracked changes, a link, a field, a picture, a numbered item, merged cells,
    block and inline controls, a mid-body section break, and text the text writer escapes or leaves
    beyond ASCII."""
    picture = ('<w:r><w:drawing><wp:inline><wp:extent cx="9525" cy="9525"/><wp:docPr id="5" name="P" descr="Alt"/>'
               f'<a:graphic><a:graphicData uri="{PIC}"><pic:pic><pic:nvPicPr><pic:cNvPr id="5" name="p"/>'
               '<pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed="rIdImg"/></pic:blipFill><pic:spPr/>'
               "</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>")
    numbering = ('<w:abstractNum w:abstractNumId="4"><w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="decimal"/>'
                 '<w:lvlText w:val="%1."/></w:lvl></w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="4"/></w:num>')
    escaped = '"quoted" \\ back&#x9;tab é 中 😀 &lt;&amp;&gt;'
    cells = ('<w:tc><w:tcPr><w:gridSpan w:val="2"/><w:vMerge w:val="restart"/></w:tcPr>' + para("merged") + "</w:tc>"
             '<w:tc>' + para("plain cell") + "</w:tc>")
    continued = ('<w:tc><w:tcPr><w:gridSpan w:val="2"/><w:vMerge/></w:tcPr><w:p/></w:tc>'
                 '<w:tc>' + para("second row") + "</w:tc>")
    body = "".join([
        para(escaped, "0A000001"),
        '<w:p w14:paraId="0A000002"><w:pPr><w:pStyle w:val="Heading1"/></w:pPr><w:r><w:t>Heading</w:t></w:r></w:p>',
        '<w:p w14:paraId="0A000003"><w:r><w:t xml:space="preserve">kept </w:t></w:r>'
        '<w:ins w:id="1" w:author="Ann" w:date="2020-01-02T00:00:00Z"><w:r><w:t>inserted</w:t></w:r></w:ins>'
        '<w:del w:id="2" w:author="Bob"><w:r><w:delText>deleted</w:delText></w:r></w:del>'
        '<w:r><w:rPr><w:b/><w:i/><w:u w:val="single"/><w:strike/><w:vertAlign w:val="superscript"/></w:rPr>'
        '<w:t>marked</w:t></w:r><w:r><w:tab/><w:br/></w:r>'
        '<w:hyperlink r:id="rIdLink"><w:r><w:t>link</w:t></w:r></w:hyperlink>'
        '<w:fldSimple w:instr=" PAGE "><w:r><w:t>7</w:t></w:r></w:fldSimple>'
        '<w:r><w:footnoteReference w:id="1"/></w:r><w:r><w:endnoteReference w:id="1"/></w:r>'
        '<w:commentRangeStart w:id="3"/><w:r><w:t>commented</w:t></w:r><w:commentRangeEnd w:id="3"/>'
        '<w:r><w:commentReference w:id="3"/></w:r></w:p>',
        f'<w:p w14:paraId="0A000007"><w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr></w:pPr>'
        f'<w:r><w:t>numbered</w:t></w:r>{picture}</w:p>',
        f"<w:tbl><w:tblGrid><w:gridCol/><w:gridCol/><w:gridCol/></w:tblGrid><w:tr>{cells}</w:tr><w:tr>{continued}</w:tr></w:tbl>",
        sdt(11, "block-tag", "Block", para("inside a block control", "0A000004"), lock="sdtContentLocked"),
        '<w:p w14:paraId="0A000005"><w:r><w:t xml:space="preserve">before </w:t></w:r>'
        + sdt(12, "inline-tag", "Inline", '<w:r><w:t>inline value</w:t></w:r>') + "</w:p>",
        '<w:p w14:paraId="0A000006"><w:pPr><w:sectPr><w:headerReference w:type="default" r:id="rIdH"/>'
        '<w:type w:val="nextPage"/></w:sectPr></w:pPr><w:r><w:t>end of section one</w:t></w:r></w:p>',
        "".join(para(f"filler {i} \u0001 control", f"0B{i:06X}") for i in range(12)),
        '<w:sectPr><w:headerReference w:type="default" r:id="rIdH"/><w:footerReference w:type="first" r:id="rIdF"/>'
        "<w:titlePg/></w:sectPr>",
    ])
    rels = [("rIdH", "header", "header1.xml"), ("rIdF", "footer", "footer1.xml"), ("rIdFn", "footnotes", "footnotes.xml"),
            ("rIdEn", "endnotes", "endnotes.xml"), ("rIdCm", "comments", "comments.xml"),
            ("rIdNum", "numbering", "numbering.xml"), ("rIdImg", "image", "media/image1.png")]
    rels_xml = "".join(f'<Relationship Id="{i}" Type="{REL}{t}" Target="{target}"/>' for i, t, target in rels)
    rels_xml += f'<Relationship Id="rIdLink" Type="{REL}hyperlink" Target="https://example.com/a?b=c&amp;d" TargetMode="External"/>'
    return package([
        ("word/document.xml", part("w:document", f"<w:body>{body}</w:body>")),
        ("word/_rels/document.xml.rels",
         f'<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">{rels_xml}'
         "</Relationships>".encode()),
        ("word/numbering.xml", part("w:numbering", numbering)),
        ("word/media/image1.png", b"\x89PNG"),
        ("word/header1.xml", part("w:hdr", para("Header é") + sdt(13, "header-tag", "Head", para("in header")))),
        ("word/footer1.xml", part("w:ftr", para("First-page footer"))),
        ("word/footnotes.xml", part("w:footnotes", f'<w:footnote w:id="1">{para("A footnote")}</w:footnote>')),
        ("word/endnotes.xml", part("w:endnotes", f'<w:endnote w:id="1">{para("An endnote")}</w:endnote>')),
        ("word/comments.xml", part("w:comments", '<w:comment w:id="3" w:author="Ann" w:initials="A" '
                                   f'w:date="2020-01-02T00:00:00Z">{para("Why? 😀")}</w:comment>')),
    ])


@pytest.fixture(scope="module")
def rich_document():
    return qd.Document.open(rich_package())


def test_a_rich_document_answers_as_its_json_text_whole_and_cut_short(rich_document):
    whole = rich_document.export_structured(revision_view="markup", stories=ALL_STORIES)
    assert {s["kind"] for s in whole["stories"]} == {"body", "header", "footer", "footnote", "endnote", "comment"}
    # Byte limits from the smallest allowed up past the whole result, so the cut falls in several
    # stories; block limits that cut the body and a cell.
    limits = [(10000, 8388608)] + [(10000, m) for m in (1024, 1500, 2200, 3000, 4500)] + [(b, 8388608) for b in (1, 2, 4, 9)]
    for view in VIEWS:
        for stories in (None, ALL_STORIES):
            for max_blocks, max_bytes in limits:
                options = dict(revision_view=view, stories=stories, max_blocks=max_blocks, max_bytes=max_bytes)
                assert_roads_agree(lambda: rich_document.export_structured(**options), options)
    truncated = rich_document.export_structured(revision_view="markup", stories=ALL_STORIES, max_bytes=1500)
    assert truncated["truncated"]


def test_listings_answer_as_their_json_text(rich_document):
    listed = rich_document.list_content_controls(stories=ALL_STORIES)
    assert {c["tag"] for c in listed["controls"]} == {"block-tag", "inline-tag", "header-tag"}
    for stories in (None, ALL_STORIES, ["headers"]):
        for max_controls, max_bytes in ((10000, 8388608), (1, 8388608), (10000, 1024)):
            options = dict(stories=stories, max_controls=max_controls, max_bytes=max_bytes)
            assert_roads_agree(lambda: rich_document.list_content_controls(**options), ("list", options))
        for query in ({"kind": "tag", "tag": "inline-tag"}, {"kind": "alias", "alias": "Head"}, {"kind": "tag", "tag": "none"}):
            assert_roads_agree(lambda: rich_document.find_content_controls(query, stories=stories), ("find", query))


@pytest.mark.runs_last
@pytest.mark.parametrize("shard", range(fixture_corpus.SHARDS))
def test_every_opened_package_cut_short_in_each_view_answers_as_its_json_text(shard):
    # The text-road sweep over the session's packages cuts them short in one view; the walk
    # meets a cut result's records in the other two here (the whole ones are swept there).
    # Not the generated long documents.
    opened = fixture_corpus.opened_packages(shard, largest=2_000_000)
    assert fixture_corpus.recorded_count(), "the session opened no package"
    for where, document, data, _ in opened:
        for view in VIEWS[1:]:
            for max_blocks, max_bytes in ((5, 8388608), (10000, 1024)):
                options = dict(revision_view=view, stories=ALL_STORIES, max_blocks=max_blocks, max_bytes=max_bytes)
                assert_roads_agree(lambda: document.export_structured(**options), (where, options))


def containers_of(value):
    pending, found = [value], []
    while pending:
        v = pending.pop()
        if isinstance(v, (dict, list)):
            found.append(v)
            pending.extend(v.values() if isinstance(v, dict) else v)
    return found


def test_members_that_repeat_from_record_to_record_read_as_their_json_text():
    # A position's, a range's, an anchor's and a mark's dictionary is a copy of one per shape that
    # keeps the story, view, paragraph id and underline style last set: here the stories alternate
    # (body, cells, header, footnote, comment), paragraph ids repeat and go missing, and the marks
    # of every kind and the underline's style change from run to run and back, in every view. No
    # dictionary or list of a result may be another's, nor any of the next result's.
    marks = ["<w:b/>", '<w:u w:val="single"/>', '<w:u w:val="double"/>', "<w:i/><w:strike/>", '<w:u w:val="single"/>',
             '<w:vertAlign w:val="subscript"/>', '<w:vertAlign w:val="superscript"/>', "<w:vanish/>", '<w:u w:val="none"/>',
             '<w:u w:val="single"/><w:b/>', ""]
    runs = "".join(f'<w:r><w:rPr>{m}</w:rPr><w:t xml:space="preserve">run {i} </w:t></w:r>' for i, m in enumerate(marks))
    tracked = ('<w:ins w:id="1" w:author="Ann"><w:r><w:rPr><w:u w:val="double"/></w:rPr><w:t>in</w:t></w:r></w:ins>'
               '<w:del w:id="2" w:author="Bob"><w:r><w:delText>out</w:delText></w:r></w:del>')
    cell = f"<w:tc>{para('cell', '0D000009', runs=runs)}</w:tc>"
    body = "".join([para("first", "0D000001", runs=runs + tracked), para("same id", "0D000001", runs=runs),
                    para("no id", runs=tracked + runs), f"<w:tbl><w:tr>{cell}{cell}</w:tr></w:tbl>",
                    '<w:p w14:paraId="0D000002"><w:r><w:t>noted</w:t></w:r><w:r><w:footnoteReference w:id="1"/></w:r>'
                    '<w:commentRangeStart w:id="3"/><w:r><w:t>said</w:t></w:r><w:commentRangeEnd w:id="3"/>'
                    '<w:r><w:commentReference w:id="3"/></w:r></w:p>', para("last", "0D000003", runs=runs),
                    '<w:sectPr><w:headerReference w:type="default" r:id="rIdH"/></w:sectPr>'])
    rels = [("rIdH", "header", "header1.xml"), ("rIdFn", "footnotes", "footnotes.xml"), ("rIdCm", "comments", "comments.xml")]
    rels_xml = "".join(f'<Relationship Id="{i}" Type="{REL}{t}" Target="{target}"/>' for i, t, target in rels)
    document = qd.Document.open(package([
        ("word/document.xml", part("w:document", f"<w:body>{body}</w:body>")),
        ("word/_rels/document.xml.rels",
         f'<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">{rels_xml}'
         "</Relationships>".encode()),
        ("word/header1.xml", part("w:hdr", para("header", "0D000001", runs=runs))),
        ("word/footnotes.xml", part("w:footnotes", f'<w:footnote w:id="1">{para("note", "0D000004", runs=runs)}</w:footnote>')),
        ("word/comments.xml", part("w:comments", f'<w:comment w:id="3" w:author="Ann">{para("why", "0D000005", runs=runs)}'
                                   "</w:comment>")),
    ]))
    for view in VIEWS:
        for method in (document.export_structured, document.export_markdown):
            assert_roads_agree(lambda: method(revision_view=view, stories=ALL_STORIES), (method.__name__, view))
    results = [document.export_structured(revision_view="markup", stories=ALL_STORIES) for _ in range(2)]
    containers = [c for r in results for c in containers_of(r)]
    assert len({id(c) for c in containers}) == len(containers)
    kinds = {m["kind"] for c in containers if isinstance(c, dict) and isinstance(c.get("marks"), list) for m in c["marks"]}
    assert {"bold", "italic", "underline", "strike", "subscript", "superscript", "hidden"} <= kinds, kinds


def test_rows_and_cells_whose_members_change_and_come_back_read_as_their_json_text():
    # A row's and a cell's dictionary is a copy of one that keeps the header flag, the grid skips,
    # the column, the spans and the merge last set: here each changes from row to row and cell to
    # cell and goes back, merges start and continue, a cell holds a table, and the ranges of a
    # paragraph start where the one before ended, while the comment's range starts at the offset
    # where the body's last range ended, in another paragraph.
    def cell(props, content):
        return f"<w:tc><w:tcPr>{props}</w:tcPr>{content}</w:tc>"

    two_runs = '<w:r><w:t xml:space="preserve">ab </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>cd</w:t></w:r>'
    nested = f"<w:tbl><w:tr>{cell('', para('inner', '0E000009'))}</w:tr></w:tbl>" + para("after inner")
    rows = [
        ('<w:tblHeader/>', cell('<w:gridSpan w:val="2"/><w:vMerge w:val="restart"/>', para("merged", "0E000001"))
         + cell("", para("x", "0E000002", runs=two_runs))),
        ('<w:gridBefore w:val="1"/>', cell('<w:gridSpan w:val="2"/><w:vMerge/>', "<w:p/>") + cell("", nested)),
        ("", cell("", para("ab", "0E000003")) + cell("", para("cd", "0E000004")) + cell("", para("ef"))),
        ('<w:tblHeader/><w:gridAfter w:val="1"/>', cell('<w:vMerge w:val="restart"/>', para("again", "0E000005"))),
        ("", cell('<w:vMerge/>', "<w:p/>") + cell("", para("last", "0E000006"))),
    ]
    table = "".join(f"<w:tr><w:trPr>{p}</w:trPr>{c}</w:tr>" for p, c in rows)
    commented = ('<w:p w14:paraId="0E00000A"><w:r><w:t>ab</w:t></w:r><w:commentRangeStart w:id="3"/><w:r><w:t>xy</w:t>'
                 '</w:r><w:commentRangeEnd w:id="3"/><w:r><w:commentReference w:id="3"/></w:r></w:p>')
    body = (commented + para("ab ", "0E00000B", runs=two_runs)
            + f"<w:tbl><w:tblGrid>{'<w:gridCol/>' * 3}</w:tblGrid>{table}</w:tbl>" + para("cd", "0E00000C"))
    document = qd.Document.open(package([
        ("word/document.xml", part("w:document", f"<w:body>{body}</w:body>")),
        ("word/_rels/document.xml.rels",
         '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
         f'<Relationship Id="rIdCm" Type="{REL}comments" Target="comments.xml"/></Relationships>'.encode()),
        ("word/comments.xml", part("w:comments", f'<w:comment w:id="3" w:author="Ann">{para("why", "0E00000D")}</w:comment>')),
    ]))
    for view in VIEWS:
        assert_roads_agree(lambda: document.export_structured(revision_view=view, stories=ALL_STORIES), view)
        assert_roads_agree(lambda: document.export_markdown(revision_view=view), ("markdown", view))
    result = document.export_structured(revision_view="accepted", stories=ALL_STORIES)
    assert [a["start"] for s in result["stories"] if s["comment"] for a in s["comment"]["anchors"]] == [
        {"paraId": "0E00000A", "offset": 2}]
    table = next(b for b in result["stories"][0]["blocks"] if b["kind"] == "table")["table"]
    assert [(r["header"], r["gridBefore"], r["gridAfter"]) for r in table["rows"]] == [
        (True, 0, 0), (False, 1, 0), (False, 0, 0), (True, 0, 1), (False, 0, 0)]
    assert any(c["mergeOrigin"] is not None for r in table["rows"] for c in r["cells"])
    containers = containers_of(result)
    assert len({id(c) for c in containers}) == len(containers)


@pytest.mark.parametrize("depth", [20, 60])
def test_tables_nested_past_the_walk_bound_read_as_their_json_text(depth):
    # Each nested table is seven values deep; at 60 the walk hands its deepest part to the text
    # reader, at 20 it builds all of it.
    inner = para("deepest")
    for level in range(depth):
        inner = f"<w:tbl><w:tr><w:tc>{inner}</w:tc></w:tr></w:tbl>" + para(f"after {level}")
    document = qd.Document.open(package([("word/document.xml", part("w:document", f"<w:body>{inner}</w:body>"))]),
                                limits={"max_xml_depth": 1000})
    for view in VIEWS:
        assert_roads_agree(lambda: document.export_structured(revision_view=view), (depth, view))


def test_four_threads_exporting_one_document_get_what_one_thread_gets():
    body = "".join(para(f"paragraph {i} é", f"0C{i:06X}") for i in range(3000))
    document = qd.Document.open(package([("word/document.xml", part("w:document", f"<w:body>{body}</w:body>"))]))
    calls = [lambda: document.export_structured(revision_view="accepted", stories=ALL_STORIES),
             lambda: document.export_markdown(revision_view="accepted"),
             lambda: document.list_content_controls()]
    alone = [call() for call in calls]
    start = threading.Barrier(4)
    results = [None] * 4
    failures = []

    def work(slot):
        try:
            start.wait()
            results[slot] = [call() for call in calls]
        except BaseException as error:  # handed to the waiting test
            failures.append(error)

    threads = [threading.Thread(target=work, args=(slot,)) for slot in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert not failures, failures
    for got in results:
        assert all(strictly_equal(a, b) for a, b in zip(got, alone))


def dictionaries_of(value):
    found, pending = [], [value]
    while pending:
        v = pending.pop()
        if type(v) is dict:
            found.append(v)
            pending.extend(v.values())
        elif type(v) is list:
            pending.extend(v)
    return found


@pytest.mark.parametrize("call_of, sibling_key", [
    (lambda document: lambda: document.export_structured(revision_view="markup", stories=ALL_STORIES), "revisions"),
    (lambda document: lambda: document.list_content_controls(stories=ALL_STORIES), "controlType"),
], ids=["export_structured", "list_content_controls"])
def test_result_dictionaries_change_as_any_dictionary_does(rich_document, call_of, sibling_key):
    # The dictionaries of records of one shape share one key table: a change to one (keys added,
    # several apiece, deleted, put back, popped, merged) must leave every other dictionary of the
    # result, and every later result, as it was, and do to it what it does to json.loads's.
    call = call_of(rich_document)
    ours, text = call(), through_text(call)
    for changed in (ours, text):
        for i, d in enumerate(dictionaries_of(changed)):
            if i % 3 == 0:
                d[f"added{i % 7}"] = i
            if i % 4 == 1 and d:
                first = next(iter(d))
                value = d.pop(first)
                d[first] = value
            if i % 5 == 2:
                d.update({"merged": [i], "more": None})
            if i % 6 == 3 and d:
                d.popitem()
            if i % 8 == 5:
                d.setdefault("kind", "set")
                d.pop("anchor", None)
    assert strictly_equal(ours, text)
    assert_roads_agree(call, "after the changes")
    again = call()
    assert strictly_equal(again, through_text(call))
    # Adding to one dictionary of a shape adds nothing to its siblings.
    inlines = [d for d in dictionaries_of(again) if sibling_key in d]
    assert len(inlines) > 2
    inlines[0]["first only"] = 1
    assert all("first only" not in d for d in inlines[1:])
    assert strictly_equal(call(), through_text(call))


def test_no_dictionary_or_list_is_held_twice_in_or_across_results(rich_document):
    # Equal strs and ints may be one object, since they cannot change; a dictionary or list reached
    # twice, within a result or from two results (a shape's model, a held member, a window's list),
    # would show a caller's change to one in the other.
    document = qd.Document.open(package([("word/document.xml", part("w:document", "<w:body>" + "".join(
        para(f"text {i % 5}", f"0D{i % 7:06X}") for i in range(2500)) + "</w:body>"))]))
    calls = [lambda d=d, view=view: d.export_structured(revision_view=view, stories=ALL_STORIES)
             for d in (rich_document, document) for view in VIEWS]
    calls += [lambda d=d: d.list_content_controls(stories=ALL_STORIES) for d in (rich_document, document)]
    held = [call() for call in calls for _ in range(2)]
    seen = set()
    pending = list(held)
    while pending:
        v = pending.pop()
        if type(v) in (dict, list):
            assert id(v) not in seen, v
            seen.add(id(v))
            pending.extend(v.values() if type(v) is dict else v)
    assert len(seen) > 30000


def test_texts_on_either_side_of_one_byte_characters_read_as_written():
    # A text is made one way when every character fits in one byte and another when one does not:
    # each side of that line (U+007F/U+0080, U+00FF/U+0100), characters at word and text edges,
    # wider ones after narrow ones, and a text longer than the one-byte road takes, as a run's
    # text, a style id and a control's tag, must read as written and as their JSON text reads.
    texts = ["plain", "\x7f", "\x80", "é", "ÿ", "Ā", "abcdefgé", "abcdefghé", "abcdefghijklmnoé", "é" * 9 + "x",
             "ü\u00a0ß end", "aé中", "éÿĀ", "tail ÿ", "😀 é", "x" * 70000 + "é", "é" + "y" * 70000]
    body = "".join(
        f'<w:p w14:paraId="0E{i:06X}"><w:pPr><w:pStyle w:val="S{t[:20]}"/></w:pPr>'
        f'<w:r><w:t xml:space="preserve">{t}</w:t></w:r></w:p>' + sdt(100 + i, t[:30], "a" + t[:10], para("c"))
        for i, t in enumerate(texts))
    document = qd.Document.open(package([("word/document.xml", part("w:document", f"<w:body>{body}</w:body>"))]))
    options = dict(revision_view="accepted", max_bytes=8388608)
    assert_roads_agree(lambda: document.export_structured(**options), options)
    assert_roads_agree(lambda: document.list_content_controls(), "list")
    blocks = document.export_structured(**options)["stories"][0]["blocks"]
    paragraphs = [b["paragraph"] for b in blocks if b["kind"] == "paragraph" and b["paragraph"]["inlines"]]
    written = [p for p in paragraphs if p["inlines"][0]["text"] != "c"]
    assert [p["inlines"][0]["text"] for p in written] == texts
    assert [p["styleId"] for p in written] == ["S" + t[:20] for t in texts]
    assert [c["tag"] for c in document.list_content_controls()["controls"]] == [t[:30] for t in texts]
