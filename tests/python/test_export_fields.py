"""Fields in Document.export_structured, from hand-written field XML: the cached result each kind
of field carries (display text, a walked result, nested fields and hyperlinks, results that run
on over the following paragraphs), the field diagnostics, the flags and the nesting bound."""
import json

import pytest

import _quillmere_docx as qd
from conftest import package

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
W14 = "http://schemas.microsoft.com/office/word/2010/wordml"


def open_doc(body):
    xml = f'<w:document xmlns:w="{W}" xmlns:w14="{W14}"><w:body>{body}</w:body></w:document>'
    return qd.Document.open(package([("word/document.xml", xml.encode())]))


def export(body, **options):
    return open_doc(body).export_structured(revision_view="accepted", **options)


def para(pid, inner=""):
    return f'<w:p w14:paraId="{pid}">{inner}</w:p>'


def run(text):
    return f'<w:r><w:t xml:space="preserve">{text}</w:t></w:r>'


def tabbed(before, after):
    return f'<w:r><w:t>{before}</w:t><w:tab/><w:t>{after}</w:t></w:r>'


def char(kind, attrs=""):
    return f'<w:r><w:fldChar w:fldCharType="{kind}"{attrs}/></w:r>'


def instr(text):
    return f'<w:r><w:instrText xml:space="preserve">{text}</w:instrText></w:r>'


def simple(instruction, content="", attrs=""):
    return f'<w:fldSimple w:instr="{instruction}"{attrs}>{content}</w:fldSimple>'


def complex_field(instruction, result=None, attrs=""):
    separate = "" if result is None else char("separate") + result
    return char("begin", attrs) + instr(instruction) + separate + char("end")


def blocks(result):
    return result["stories"][0]["blocks"]


def fields(inlines):
    return [i for i in inlines if i["kind"] == "field"]


def only_field(result):
    found = fields(blocks(result)[0]["paragraph"]["inlines"])
    assert len(found) == 1
    return found[0]


def shown(inlines):
    return [{"text": i.get("text"), "tab": "\t"}.get(i["kind"], i["kind"]) for i in inlines]


def field_diagnostics(result):
    return [(d["code"], d["severity"], d["message"]) for d in result["diagnostics"]
            if d["code"] in ("field-cached-result", "missing-field-result", "unsupported-content")]


INFO_PAGE = ("field-cached-result", "info", "PAGE field is exported with its cached result and is not evaluated.")


@pytest.mark.parametrize("field", [simple(" PAGE ", run("3")), complex_field(" PAGE ", run("3"))],
                         ids=["simple", "complex"])
def test_a_cached_result_shown_as_its_display_text(field):
    result = export(para("0000000A", run("Page ") + field))
    f = only_field(result)
    assert (f["fieldType"], f["instruction"].strip(), f["dirty"], f["locked"]) == ("PAGE", "PAGE", False, False)
    assert f["cachedResult"]["kind"] == "inline"
    [text] = f["cachedResult"]["inlines"]
    assert (text["kind"], text["text"], text["id"]) == ("text", "3", f["id"] + ".i0")
    assert text["anchor"] == f["anchor"] == {"kind": "range", "story": "body", "start": {"paraId": "0000000A", "offset": 5},
                                             "end": {"paraId": "0000000A", "offset": 6}, "view": "accepted"}
    assert field_diagnostics(result) == [INFO_PAGE]
    assert [d["anchor"] for d in result["diagnostics"]] == [f["anchor"]]


@pytest.mark.parametrize("field", [simple("DATE"), complex_field("DATE")], ids=["simple", "complex"])
def test_a_field_without_a_result_is_missing_with_a_warning(field):
    result = export(para("0000000A", field))
    assert only_field(result)["cachedResult"] == {"kind": "missing"}
    assert field_diagnostics(result) == [
        ("field-cached-result", "info", "DATE field is exported with its cached result and is not evaluated."),
        ("missing-field-result", "warning", "DATE field has no cached result.")]


@pytest.mark.parametrize("field", [simple("PAGE", run("3"), ' w:dirty="1" w:fldLock="1"'),
                                   complex_field("PAGE", run("3"), ' w:dirty="1" w:fldLock="1"')],
                         ids=["simple", "complex"])
def test_dirty_and_locked_fields(field):
    f = only_field(export(para("0000000A", field)))
    assert (f["dirty"], f["locked"]) == (True, True)


@pytest.mark.parametrize("content, expected", [
    (run("3"), ["3"]),
    # The display text would read "ab": the tab makes the result a walked paragraph.
    (tabbed("a", "b"), ["a", "\t", "b"]),
    (run("a") + run("b"), ["ab"]),
], ids=["plain run", "run with a tab", "two runs"])
def test_a_structured_result_is_walked_unless_it_is_one_plain_run(content, expected):
    for field in (simple("PAGE", content), complex_field("PAGE", content)):
        f = only_field(export(para("0000000A", field)))
        assert shown(f["cachedResult"]["inlines"]) == expected
        assert all(i["anchor"] == f["anchor"] for i in f["cachedResult"]["inlines"])


def test_nested_fields_and_hyperlinks_stand_between_the_walked_runs():
    hyperlink = f'<w:hyperlink w:anchor="mark">{run("there")}</w:hyperlink>'
    result = export(para("0000000A", complex_field("REF mark", simple("PAGE", run("7")) + run(" or ") + hyperlink)))
    f = only_field(result)
    inlines = f["cachedResult"]["inlines"]
    assert [i["kind"] for i in inlines] == ["field", "text", "text"]
    assert inlines[0]["fieldType"] == "PAGE" and shown(inlines[0]["cachedResult"]["inlines"]) == ["7"]
    assert [i.get("text") for i in inlines[1:]] == [" or ", "there"]
    assert inlines[2]["link"] is not None
    # Everything of the result stands where the outer field stands.
    assert all(i["anchor"] == f["anchor"] for i in inlines + inlines[0]["cachedResult"]["inlines"])
    assert [m for _, _, m in field_diagnostics(result)] == [
        "PAGE field is exported with its cached result and is not evaluated.",
        "REF field is exported with its cached result and is not evaluated."]


def spanning(tail=""):
    """A field whose result begins in the first paragraph and runs on over the next two."""
    return (para("0000000A", run("Before ") + char("begin") + instr(" 12 ") + char("separate") + run("A"))
            + para("0000000B", run("B")) + para("0000000C", char("end")) + tail)


def test_a_result_over_the_following_paragraphs_becomes_the_fields_blocks():
    result = export(spanning(para("0000000D", run("after"))))
    assert [b["kind"] for b in blocks(result)] == ["paragraph", "paragraph"]
    first, after = blocks(result)
    f = only_field(result)
    assert f["cachedResult"]["kind"] == "blocks"
    cached = f["cachedResult"]["blocks"]
    assert [shown(b["paragraph"]["inlines"]) for b in cached] == [["A"], ["B"], []]
    assert [b["id"] for b in cached] == [f["id"] + f".b{n}" for n in range(3)]
    assert all(b["anchor"] == f["anchor"] for b in cached)
    assert shown(after["paragraph"]["inlines"]) == ["after"] and after["id"] == "s0.b1"


def test_the_blocks_of_a_result_count_against_max_blocks():
    body = spanning()
    assert not export(body, max_blocks=4)["truncated"]
    truncated = export(body, max_blocks=3)
    assert truncated["truncated"] and blocks(truncated) == []


def test_a_field_nested_in_a_result_over_paragraphs_keeps_its_result_inline():
    body = (para("0000000A", char("begin") + instr("1") + char("separate") + run("A")
                 + char("begin") + instr("2") + char("separate") + run("B"))
            + para("0000000B", run("C")) + para("0000000C", char("end") + char("end")))
    result = export(body)
    assert len(blocks(result)) == 1
    cached = only_field(result)["cachedResult"]["blocks"]
    first = cached[0]["paragraph"]["inlines"]
    assert [i["kind"] for i in first] == ["text", "field"]
    assert first[1]["instruction"] == "2" and shown(first[1]["cachedResult"]["inlines"]) == ["B"]
    assert [shown(b["paragraph"]["inlines"]) for b in cached[1:]] == [["C"], []]


def test_a_field_text_beyond_the_read_budget_stops_the_export():
    body = para("0000000A", run("before")) + para("0000000B", simple("PAGE", run("x" * 1_100_000)))
    stopped = export(body, max_bytes=2000)
    assert stopped["truncated"] and len(blocks(stopped)) == 1
    assert stopped["diagnostics"][-1]["message"] == (
        "The export stopped before a story too large to project within maxBytes; raise maxBytes to include it.")
    assert not [d for d in stopped["diagnostics"] if d["code"] == "field-cached-result"]
    whole = export(body)
    assert not whole["truncated"] and shown(only_field({"stories": [{"blocks": blocks(whole)[1:]}]})[
        "cachedResult"]["inlines"]) == ["x" * 1_100_000]


def nested_tables(levels, inner):
    xml = inner
    for k in range(levels):
        xml = (f'<w:tbl><w:tblGrid><w:gridCol w:w="100"/></w:tblGrid><w:tr><w:tc>{xml}</w:tc></w:tr></w:tbl>'
               + para(f"{k + 256:08X}"))
    return xml


@pytest.mark.parametrize("levels, warned", [(31, False), (32, True)])
def test_a_field_result_past_32_levels_is_left_out(levels, warned):
    """A cell of the n-th nested table is walked n levels deep, and the field's result one more."""
    result = export(nested_tables(levels, para("0000000A", simple("PAGE", tabbed("a", "b")))))
    block = blocks(result)[0]
    while block["kind"] == "table":
        block = block["table"]["rows"][0]["cells"][0]["blocks"][0]
    f = only_field({"stories": [{"blocks": [block]}]})
    assert shown(f["cachedResult"]["inlines"]) == ([] if warned else ["a", "\t", "b"])
    assert [m for c, _, m in field_diagnostics(result) if c == "unsupported-content"] == (
        ["A field result nested more than 32 levels deep is not exported."] if warned else [])


def every_kind_of_field():
    hyperlink = f'<w:hyperlink w:anchor="mark">{run("there")}</w:hyperlink>'
    return (para("00000001", run("Page ") + simple("PAGE", run("3")) + simple("DATE"))
            + para("00000002", complex_field("REF mark", simple("PAGE", run("7")) + tabbed(" or", "") + hyperlink))
            + spanning(para("0000000D", simple("QUOTE", tabbed("a", "b"), ' w:dirty="1"'))))


def compact(value):
    return json.dumps(value, separators=(",", ":"), ensure_ascii=False)


def test_fields_keep_the_byte_limit_and_a_prefix_of_the_whole_export():
    doc = open_doc(every_kind_of_field())
    whole = doc.export_structured(revision_view="markup")
    assert not whole["truncated"]
    assert compact(whole) == compact(doc.export_structured(revision_view="markup"))
    size = len(compact(whole).encode())
    for max_bytes in range(1024, size + 1, 97):
        part = doc.export_structured(revision_view="markup", max_bytes=max_bytes)
        assert len(compact(part).encode()) <= max_bytes
        got = blocks(part) if part["stories"] else []
        assert got == blocks(whole)[:len(got)]


