"""Document.export_structured block by block: package blocks the document keeps only as raw XML
put back where they stood, comment bodies that share an id, and the block and byte limits over
whole exports."""
import pytest

import _quillmere_docx as qd
import fixture_corpus
import test_structured_export as exports
import test_structured_walks as walks
from conftest import package

RAW = 'xmlns:x="urn:x"'


def open_body(body):
    xml = f'<w:document xmlns:w="{walks.W}"><w:body>{body}</w:body></w:document>'.encode()
    return qd.Document.open(package([("word/document.xml", xml)]))


def para(text):
    return f"<w:p><w:r><w:t>{text}</w:t></w:r></w:p>"


def test_raw_blocks_come_out_before_the_block_they_preceded():
    doc = open_body(para("one") + f"<x:a {RAW}/><x:b {RAW}/>" + para("two") + f"<x:tail {RAW}/>")
    result = doc.export_structured(revision_view="accepted")
    blocks = result["stories"][0]["blocks"]
    assert [(b["kind"], b.get("element")) for b in blocks] == [
        ("paragraph", None), ("unsupported", "x:a"), ("unsupported", "x:b"), ("paragraph", None)]
    assert [b["anchor"]["path"] for b in blocks[1:3]] == [[0, 1], [0, 2]]
    assert [(d["code"], d["message"], d["anchor"] and d["anchor"]["path"]) for d in result["diagnostics"]] == [
        ("provenance-unavailable", "A x:tail block of story body lost every block after it, so its position is unknown.",
         [0, 4]),
        ("unsupported-content", "A x:a block is not represented in the export.", [0, 1]),
        ("unsupported-content", "A x:b block is not represented in the export.", [0, 2]),
    ]


def test_every_comment_body_of_a_shared_id_is_read():
    doc = exports.document(comments=(("3", "Ann"), ("3", "Bo")))
    result = doc.export_structured(revision_view="markup", stories=["body", "comments"])
    bodies = [s["blocks"] for s in result["stories"] if s["story"] == "comment:3"]
    assert len(bodies) == 2
    for blocks in bodies:
        assert [i["text"] for b in blocks for i in b["paragraph"]["inlines"]] == ["Why 3"]
    assert not any("could not be read" in d["message"] for d in result["diagnostics"])


def block_count(block):
    nested = []
    if block["kind"] == "table":
        nested = [b for row in block["table"]["rows"] for cell in row["cells"] for b in cell["blocks"]]
    elif block["kind"] == "contentControl":
        nested = block["blocks"]
    elif "paragraph" in block:
        return 1 + inline_block_count(block["paragraph"]["inlines"])
    return 1 + sum(block_count(b) for b in nested)


def inline_block_count(inlines):
    count = 0
    for i in inlines:
        if i["kind"] == "field" and i["cachedResult"]["kind"] == "blocks":
            count += sum(block_count(b) for b in i["cachedResult"]["blocks"])
        elif i["kind"] == "field" and i["cachedResult"]["kind"] == "inline":
            count += inline_block_count(i["cachedResult"]["inlines"])
        elif i["kind"] == "contentControl":
            count += inline_block_count(i["inlines"])
    return count


EVERYTHING = ["body", "headers", "footers", "footnotes", "comments"]
FIXTURES = {
    "python-docx": lambda: (walks.built()[1], dict(revision_view="accepted")),
    "tracked": lambda: (open_body(walks.TRACKED), dict(revision_view="markup")),
    "raw blocks": lambda: (open_body(para("one") + f"<x:a {RAW}/>" + para("two") + f"<x:tail {RAW}/>"),
                           dict(revision_view="original")),
    "stories": lambda: (exports.document(headers=2, footers=1, comments=(("3", "Ann"), ("3", "Bo"), "4")),
                        dict(revision_view="markup", stories=EVERYTHING)),
}


def prefix_of(result, full):
    """Whole stories up to the last one, which may stop after any of its blocks."""
    stories = result["stories"]
    if not stories:
        return True
    last, whole = stories[-1], full["stories"][len(stories) - 1]
    return (stories[:-1] == full["stories"][:len(stories) - 1] and last["blocks"] == whole["blocks"][:len(last["blocks"])]
            and {**last, "blocks": []} == {**whole, "blocks": []})


@pytest.mark.parametrize("name", FIXTURES)
def test_max_blocks_counts_nested_blocks_exactly(name):
    doc, options = FIXTURES[name]()
    full = doc.export_structured(**options)
    assert not full["truncated"]
    count = sum(block_count(b) for s in full["stories"] for b in s["blocks"])
    assert doc.export_structured(**options, max_blocks=count) == full
    cut = doc.export_structured(**options, max_blocks=count - 1)
    assert cut["truncated"] and prefix_of(cut, full)


@pytest.mark.parametrize("name", FIXTURES)
def test_max_bytes_sweep_keeps_a_prefix_within_the_limit(name):
    doc, options = FIXTURES[name]()
    full = doc.export_structured(**options)
    size = len(exports.compact(full))
    for max_bytes in range(1024, size + 64, max(1, (size - 1024) // 40)):
        result = doc.export_structured(**options, max_bytes=max_bytes)
        assert len(exports.compact(result)) <= max_bytes
        assert prefix_of(result, full)
        codes = [d["code"] for d in result["diagnostics"]]
        if result["truncated"]:
            assert codes.count("truncated") == 1 and codes[-1] == "truncated"
        else:
            assert result == full


@pytest.mark.runs_last
@pytest.mark.parametrize("shard", range(fixture_corpus.SHARDS))
def test_limits_and_repeats_hold_over_every_opened_package(shard):
    """Over every package the session opened, in every view: the same export twice gives the same
    bytes, max_blocks equal to the block count (nested blocks included) is complete and one less
    truncates, and a result under a byte limit stays within it as a prefix of the whole export."""
    # Not the generated long documents: their limits are covered by the benchmarks.
    opened = fixture_corpus.opened_packages(shard, largest=2_000_000)
    assert fixture_corpus.recorded_count(), "the session opened no package"
    for where, doc, data, _ in opened:
        for view in ("accepted", "original", "markup"):
            options = dict(revision_view=view, stories=EVERYTHING)
            full = doc.export_structured(**options)
            text = exports.compact(full)
            assert exports.compact(doc.export_structured(**options)) == text, where
            if full["truncated"]:
                continue
            count = sum(block_count(b) for s in full["stories"] for b in s["blocks"])
            if 1 <= count <= 1000000:
                assert doc.export_structured(**options, max_blocks=count) == full, where
            if count >= 2:
                cut = doc.export_structured(**options, max_blocks=count - 1)
                assert cut["truncated"] and prefix_of(cut, full), where
            for max_bytes in sorted({max(1024, len(text) // 3), max(1024, len(text) // 2), max(1024, len(text) - 1)}):
                result = doc.export_structured(**options, max_bytes=max_bytes)
                assert len(exports.compact(result)) <= max_bytes, (where, view, max_bytes)
                assert prefix_of(result, full), (where, view, max_bytes)
