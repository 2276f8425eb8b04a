"""Saves from Python rewrite only what changed: without edits every part comes back byte for
byte, and after replace_text only the edited paragraph of the main part differs."""
import io
import os
import re
import subprocess
import sys
import zipfile

import pytest
from hypothesis import given, settings, strategies as st

import _quillmere_docx as qd
from conftest import package
from test_save import SOURCES, W, W14, parts, views

CORE = "docProps/core.xml"
CORE_XML = ('<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" '
            'xmlns:dcterms="http://purl.org/dc/terms/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">'
            '<dcterms:modified xsi:type="dcterms:W3CDTF">2020-01-01T00:00:00Z</dcterms:modified>'
            '</cp:coreProperties>').encode()


def save_road(document, changed):
    hook = getattr(qd, "_save_road_for_tests", None)
    if hook is None:
        pytest.skip("module installed without test hooks (use `make install`)")
    return hook(document, changed)


def entries(data):
    with zipfile.ZipFile(io.BytesIO(data)) as z:
        return [(name, z.read(name)) for name in z.namelist()]


def body_package(paragraphs, extra=()):
    """A main part of (identity or None, text) paragraphs, with a header and core properties."""
    body = "".join((f'<w:p w14:paraId="{pid}" w:rsidR="00A1">' if pid else "<w:p>")
                   + f'<w:pPr><w:jc w:val="left"/></w:pPr><w:r><w:t>{text}</w:t></w:r></w:p>'
                   for pid, text in paragraphs)
    document = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n<w:document xmlns:w="{W}" '
                f'xmlns:w14="{W14}"><w:body>{body}<w:sectPr><w:pgSz w:w="12240" w:h="15840"/></w:sectPr>'
                '</w:body></w:document>')
    return package([("word/document.xml", document.encode()), (CORE, CORE_XML), *extra])


@pytest.mark.parametrize("source", list(SOURCES))
def test_a_save_without_edits_writes_every_part_back(source):
    data = SOURCES[source]()
    assert entries(qd.Document.open(data).save()) == entries(data)


def test_core_properties_change_only_on_request():
    data = body_package([("00000001", "one")])
    document = qd.Document.open(data)
    assert entries(document.save(now="2026-01-02T03:04:05.000Z")) == entries(data)
    out = dict(entries(document.save(now="2026-01-02T03:04:05.000Z", update_modified_date=True, modified_by="Ann")))
    assert b">2026-01-02T03:04:05.000Z<" in out[CORE] and b"Ann" in out[CORE]
    assert {n: b for n, b in out.items() if n != CORE} == {n: b for n, b in entries(data) if n != CORE}


def paragraph_span(main, pid):
    start = main.index(f'<w:p w14:paraId="{pid}"'.encode())
    return start, main.index(b"</w:p>", start) + len(b"</w:p>")


def test_replace_text_patches_only_that_paragraph():
    data = body_package([("00000001", "one"), ("00000002", "two"), ("00000003", "three")])
    document = qd.Document.open(data)
    document.replace_text("00000002", "deux")
    out = dict(entries(document.save()))
    before, after = dict(entries(data))["word/document.xml"], out["word/document.xml"]
    start, end = paragraph_span(before, "00000002")
    tail = len(before) - end
    assert after[:start] == before[:start] and after[len(after) - tail:] == before[end:]
    assert b"deux" in after[start:len(after) - tail] and b"two" not in after
    assert {n: b for n, b in out.items() if n != "word/document.xml"} == {
        n: b for n, b in entries(data) if n != "word/document.xml"}
    reopened = qd.Document.open(document.save())
    assert reopened.text == document.text and "deux" in reopened.text
    assert views(reopened) == views(document)


def test_a_reidentified_paragraph_keeps_its_source_identity():
    data = body_package([("11111111", "one"), ("22222222", "two"), ("11111111", "three")])
    document = qd.Document.open(data)
    fresh = document.paragraph_ids[2]
    assert fresh != "11111111"
    document.replace_text("22222222", "deux")
    main = dict(entries(document.save()))["word/document.xml"].decode()
    assert re.findall(r'w14:paraId="([0-9A-F]{8})"', main) == ["11111111", "22222222", "11111111"]
    # The re-identified paragraph itself edited: its source identity is shared, so the patch
    # finds its element by its place among the body's paragraphs and writes the identity the
    # document gave it there.
    document.replace_text(fresh, "trois")
    main = dict(entries(document.save()))["word/document.xml"].decode()
    assert re.findall(r'w14:paraId="([0-9A-F]{8})"', main) == ["11111111", "22222222", fresh]
    assert "trois" in qd.Document.open(document.save()).text


@pytest.mark.parametrize("changed, reason", [
    (["00000002", "00000002"], "paragraph 00000002 is listed twice"),
    (["0000000F"], "no body paragraph has the ID 0000000F"),
])
def test_a_patch_that_cannot_be_made_raises_naming_the_part(changed, reason):
    document = qd.Document.open(body_package([("00000001", "one"), ("00000002", "two")]))
    with pytest.raises(qd.UnsupportedEditError,
                       match=f"^cannot save the edits to word/document.xml: {reason}$"):
        save_road(document, changed)
    # The full road, which only the C++ callers and the tests take, writes from the model.
    assert entries(save_road(document, None)) != entries(save_road(document, []))


def test_a_main_part_that_is_not_utf8_is_kept_then_transcoded_once():
    data = body_package([("00000001", "caf\u00e9"), ("00000002", "two")])
    latin = [(n, b.replace(b'encoding="UTF-8"', b'encoding="ISO-8859-1"').replace("é".encode(), b"\xe9")
              if n == "word/document.xml" else b) for n, b in entries(data)]
    source = package(latin)
    document = qd.Document.open(source)
    assert entries(document.save()) == entries(source)
    document.replace_text("00000002", "deux")
    main = dict(entries(document.save()))["word/document.xml"]
    assert main == dict(entries(data))["word/document.xml"].replace(b">two<", b">deux<")
    assert views(qd.Document.open(document.save())) == views(document)


def corpus_packages(tmp_path):
    script = os.path.join(os.path.dirname(__file__), "..", "..", "fuzz", "corpus", "open_package.py")
    subprocess.run([sys.executable, script, str(tmp_path)], check=True)
    for name in sorted(os.listdir(tmp_path)):
        with open(tmp_path / name, "rb") as f:
            yield name, f.read()


def test_the_open_fuzz_corpus_saves_back_unchanged(tmp_path):
    saved = 0
    for name, data in corpus_packages(tmp_path):
        try:
            document = qd.Document.open(data)
        except Exception:  # noqa: BLE001 - seeds that the reader refuses have nothing to save
            continue
        out = document.save()
        if "word/document.xml" not in dict(entries(data)) and name == "no_main_part.docx":
            # Nothing to patch: the full road writes a main part, which reads with a section.
            continue
        assert entries(out) == entries(data), name
        assert views(qd.Document.open(out)) == views(document), name
        saved += 1
    assert saved > 0


IDS = st.sampled_from(["00000001", "00000002", "0000000A", "7FFFFFFF", None])
WORDS = st.text(alphabet="abc xyz&<", min_size=0, max_size=6).map(
    lambda s: s.replace("&", "&amp;").replace("<", "&lt;"))


@st.composite
def bodies(draw):
    """Body XML mixing paragraphs (identities repeated or missing), tables, comments and a text
    box whose paragraph sits inside its anchor paragraph."""
    blocks = []
    for _ in range(draw(st.integers(0, 6))):
        kind = draw(st.sampled_from(["p", "p", "table", "comment", "empty"]))
        pid = draw(IDS)
        attr = f' w14:paraId="{pid}"' if pid else ""
        if kind == "p":
            blocks.append(f"<w:p{attr}><w:r><w:t xml:space=\"preserve\">{draw(WORDS)}</w:t></w:r></w:p>")
        elif kind == "table":
            blocks.append(f"<w:tbl><w:tr><w:tc><w:p{attr}><w:r><w:t>{draw(WORDS)}</w:t></w:r></w:p></w:tc>"
                          "<w:tc><w:p/></w:tc></w:tr></w:tbl>")
        elif kind == "comment":
            blocks.append("<!-- <w:p> -->")
        else:
            blocks.append(f"<w:p{attr}/>")
    return "".join(blocks)


@settings(max_examples=60, deadline=None)
@given(bodies(), st.data())
def test_generated_documents_save_back_and_patch_one_paragraph(body, data):
    document_xml = (f'<w:document xmlns:w="{W}" xmlns:w14="{W14}"><w:body>{body}</w:body></w:document>').encode()
    source = package([("word/document.xml", document_xml), (CORE, CORE_XML)])
    document = qd.Document.open(source)
    assert entries(document.save()) == entries(source)
    assert views(qd.Document.open(document.save())) == views(document)
    ids = document.paragraph_ids
    if not ids:
        return
    target = data.draw(st.sampled_from(ids))
    try:
        document.replace_text(target, "replaced")
    except Exception:  # noqa: BLE001 - paragraphs replace_text refuses are not this test's concern
        return
    reopened = qd.Document.open(document.save())
    assert views(reopened) == views(document)
