"""Document.export_markdown, and the five calls that read a document as data checked together:
over every package the session's tests open, in every revision view, the Markdown export is the
rendered structured export; the listing finds each control by its tag; python-docx documents read
back through an independent CommonMark reader; the byte limit holds at every size; and one
Document exports on two threads at once as on one."""
import io
import json
import threading

import docx
import pytest

import _quillmere_docx as qd
import fixture_corpus
from conftest import package
from test_markdown_properties import DOCUMENTED_LINE_START, read_back

VIEWS = ["accepted", "original", "markup"]
ALL_STORIES = ["body", "headers", "footers", "footnotes", "endnotes", "comments"]
# The structured reader's nesting bound: content nested deeper cannot come back from its text.
READER_LEVELS = 127
W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"


def levels(value):
    """How deep arrays and objects nest in a JSON value, the outermost counting one."""
    if isinstance(value, dict):
        return 1 + max(map(levels, value.values()), default=0)
    if isinstance(value, list):
        return 1 + max(map(levels, value), default=0)
    return 0


def outcome(call):
    """The call's result, or its refusal as (class, message, failure) for comparing refusals."""
    try:
        return call()
    except qd.ExportError as error:
        return (type(error), str(error), getattr(error, "failure", None))


def assert_markdown_is_the_rendered_export(document, where, **options):
    """`export_markdown` against `render_docx_markdown(export_structured(...))`, same options.
    Only content nested past the reader's bound may differ: the render refuses it and the
    Markdown export, which never reads the content back from text, still renders it."""
    structured = outcome(lambda: document.export_structured(**options))
    markdown = outcome(lambda: document.export_markdown(**options))
    if isinstance(structured, tuple):
        assert markdown == structured, (where, options)
        return
    if levels(structured) > READER_LEVELS:
        with pytest.raises(ValueError, match="^invalid structured content: recursion limit exceeded"):
            qd.render_docx_markdown(structured, max_bytes=options["max_bytes"])
        assert isinstance(markdown, dict) and markdown["markdown"], (where, options)
        return
    assert qd.render_docx_markdown(structured, max_bytes=options["max_bytes"]) == markdown, (where, options)


def assert_controls_found_by_tag(document, where):
    listing = outcome(lambda: document.list_content_controls(stories=ALL_STORIES))
    if isinstance(listing, tuple):
        return  # a refusal of the listing's limits is one of its documented answers
    for tag in {c["tag"] for c in listing["controls"] if c["tag"] is not None}:
        found = document.find_content_controls({"kind": "tag", "tag": tag}, stories=ALL_STORIES)
        expected = [c for c in listing["controls"] if c["tag"] == tag]
        assert found["controls"] == expected, (where, tag)


@pytest.mark.runs_last
@pytest.mark.parametrize("shard", range(fixture_corpus.SHARDS))
def test_every_opened_package_exports_markdown_as_its_export_renders(shard):
    opened = fixture_corpus.opened_packages(shard)
    assert fixture_corpus.recorded_count(), "the session opened no package"
    for where, document, _, _ in opened:
        for view in VIEWS:
            # The body whole, and every story under a limit small enough to truncate most of them.
            for stories, max_bytes in ((None, 8388608), (ALL_STORIES, 2048)):
                assert_markdown_is_the_rendered_export(document, where, revision_view=view, stories=stories,
                                                       max_bytes=max_bytes)
        assert_controls_found_by_tag(document, where)


# ---- Nesting past the structured reader's bound ----

def nested_tables(depth):
    inner = f"<w:p><w:r><w:t>level {depth}</w:t></w:r></w:p>"
    for _ in range(depth):
        inner = f"<w:tbl><w:tr><w:tc>{inner}<w:p/></w:tc></w:tr></w:tbl>"
    body = f'<w:document xmlns:w="{W}"><w:body>{inner}<w:p/></w:body></w:document>'
    return package([("word/document.xml", body.encode())])


def test_tables_nested_eighteen_deep_render_only_through_export_markdown():
    document = qd.Document.open(nested_tables(18))
    for view in VIEWS:
        assert_markdown_is_the_rendered_export(document, "18 tables", revision_view=view, stories=None,
                                               max_bytes=8388608)
    assert document.export_markdown(revision_view="accepted")["markdown"].endswith("\n")


# ---- Refusals and what a call leaves behind ----

REFUSALS = [
    (dict(stories=[]), "invalid-options", "stories must name at least one category"),
    (dict(max_blocks=0), "invalid-options", "maxBlocks must be at least 1"),
    (dict(max_blocks=1000001), "limit-exceeded", "maxBlocks may be at most 1000000"),
    (dict(max_bytes=1023), "invalid-options", "maxBytes must be at least 1024"),
    (dict(max_bytes=67108865), "limit-exceeded", "maxBytes may be at most 67108864"),
]


@pytest.mark.parametrize("options,code,message", REFUSALS, ids=[r[2] for r in REFUSALS])
def test_refused_options_raise_export_error_and_change_nothing(options, code, message):
    document = qd.Document.open(python_docx_package(["One", "Two"]))
    before = (document.text, document.paragraph_ids, document.export_markdown(revision_view="markup"))
    with pytest.raises(qd.ExportError) as info:
        document.export_markdown(revision_view="markup", **options)
    assert str(info.value) == f"{code}: {message}"
    assert list(info.value.failure.items()) == [("code", code), ("target", None), ("message", message)]
    assert (document.text, document.paragraph_ids, document.export_markdown(revision_view="markup")) == before


def test_an_edit_waits_for_no_export_and_a_later_export_sees_it():
    body = (f'<w:document xmlns:w="{W}" xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml"><w:body>'
            '<w:p w14:paraId="0000000A"><w:r><w:t>Before</w:t></w:r></w:p></w:body></w:document>')
    document = qd.Document.open(package([("word/document.xml", body.encode())]))
    para_id = "0000000A"
    first = document.export_markdown(revision_view="accepted")["markdown"]
    document.replace_text(para_id, "After")
    assert "Before" in first
    assert "After" in document.export_markdown(revision_view="accepted")["markdown"]


# ---- python-docx documents through an independent CommonMark reader ----

TEXTS = [
    "Plain words", "Stars *not* emphasis and __under__ scores", "Brackets [a](b) and ![c](d)",
    "Angle <b>tags</b> & entities &amp; &#35;", "Back\\slash and `ticks` and ``two``", "Pipes | in | text",
    "# not a heading", "> not a quote", "- not a list", "+ nor this", "1. not ordered either",
    "=== under", "--- rule", "Tilde ~~strike~~", "Unicode \u00e9\u4e2d\U0001f600 and \u00a0 space",
    "Trailing hash #", "a_b_c and 2*3*4", "http://example.com/<x>",
]


def python_docx_package(texts, runs=False):
    made = docx.Document()
    for t in texts:
        if runs:
            p = made.add_paragraph()
            for i, word in enumerate(t.split(" ")):
                run = p.add_run(word + (" " if i < len(t.split(" ")) - 1 else ""))
                run.bold, run.italic, run.underline = i % 3 == 0, i % 3 == 1, i % 4 == 2
        else:
            made.add_paragraph(t)
    out = io.BytesIO()
    made.save(out)
    return out.getvalue()


@pytest.mark.parametrize("runs", [False, True], ids=["one run", "formatted runs"])
def test_python_docx_paragraph_texts_read_back_through_commonmark(runs):
    data = python_docx_package(TEXTS, runs=runs)
    theirs = [p.text for p in docx.Document(io.BytesIO(data)).paragraphs]
    expected = [t for t in theirs if t and t == t.strip() and not DOCUMENTED_LINE_START.match(t)]
    assert len(expected) == len(TEXTS)
    document = qd.Document.open(data)
    for view in VIEWS:
        markdown = document.export_markdown(revision_view=view)["markdown"]
        assert read_back(markdown).paragraphs == expected, view


# ---- The byte limit ----

def test_every_byte_limit_is_kept():
    document = qd.Document.open(python_docx_package([f"Paragraph {i} with *some* <text> \u00e9" for i in range(60)]))
    whole = document.export_markdown(revision_view="markup")
    assert not whole["truncated"]
    size = len(whole["markdown"].encode())
    # The export under the same limit is bounded by its JSON text, which is longer than the Markdown.
    for max_bytes in sorted({1024, 1025, size - 1, size, size + 1} | set(range(1024, 4 * size, 97))):
        result = document.export_markdown(revision_view="markup", max_bytes=max_bytes)
        text = result["markdown"]
        assert len(text.encode()) <= max_bytes, max_bytes
        assert text == "" or (text.endswith("\n") and not text.endswith("\n\n")), max_bytes
        stopped = [d for d in result["diagnostics"] if d["code"] == "truncated"]
        if result["truncated"]:
            assert stopped == [result["diagnostics"][-1]], max_bytes
            assert whole["markdown"].startswith(text), max_bytes
        else:
            assert not stopped and result == whole, max_bytes


# ---- Threads ----

def test_two_threads_exporting_one_document_agree_with_one_thread():
    document = qd.Document.open(python_docx_package([f"Paragraph {i} *x*" for i in range(3000)]))
    calls = [
        lambda: document.export_markdown(revision_view="markup", stories=ALL_STORIES),
        lambda: document.export_structured(revision_view="original"),
        lambda: document.list_content_controls(),
    ]
    alone = [[json.dumps(call()) for call in calls] for _ in range(2)]
    assert alone[0] == alone[1]
    together = [None, None]
    start = threading.Barrier(2)

    def run(slot):
        start.wait()
        together[slot] = [json.dumps(call()) for call in calls]

    threads = [threading.Thread(target=run, args=(slot,)) for slot in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert together == alone


def test_a_setter_meets_a_running_export_with_already_borrowed():
    document = qd.Document.open(python_docx_package([f"Paragraph {i}" for i in range(3000)]))
    finished = threading.Event()

    def export():
        try:
            for _ in range(5):
                document.export_markdown(revision_view="accepted")
        finally:
            finished.set()

    refusals = set()
    worker = threading.Thread(target=export)
    worker.start()
    # The export holds its shared borrow with the interpreter lock released, so this thread runs
    # meanwhile and its setter finds the document in use.
    while not finished.is_set() and not refusals:
        try:
            document.author = "someone"
        except RuntimeError as error:
            refusals.add(str(error))
    worker.join()
    assert refusals == {"Already borrowed"}


def test_calls_on_a_document_held_exclusively_are_refused():
    hold = getattr(qd, "_while_exclusively_borrowed_for_tests", None)
    if hold is None:
        pytest.skip("module installed without test hooks (use `make install`)")
    document = qd.Document.open(python_docx_package(["One"]))
    content = document.export_structured(revision_view="accepted")
    calls = [
        lambda: document.export_markdown(revision_view="accepted"),
        lambda: document.export_structured(revision_view="accepted"),
        lambda: document.list_content_controls(),
        lambda: document.find_content_controls({"kind": "tag", "tag": "x"}),
    ]
    for call in calls:
        with pytest.raises(RuntimeError, match="^Already mutably borrowed$"):
            hold(document, call)
    # The module function touches no Document.
    assert hold(document, lambda: qd.render_docx_markdown(content)) == document.export_markdown(
        revision_view="accepted")
