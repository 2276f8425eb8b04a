"""Opening packages: what python-docx writes opens, hostile packages are refused with the
opener's exact messages, and the edit metadata a new document carries."""
import io
import struct
import zlib

import docx
import pytest

import _quillmere_docx as qd
from conftest import MINIMAL_DOCUMENT, package

OFFICE_DOCUMENT = ("http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                   "officeDocument")


def tiny_png():
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    header = struct.pack(">IIBBBBB", 1, 1, 8, 2, 0, 0, 0)
    pixels = zlib.compress(b"\x00\xff\x00\x00")
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", pixels)
            + chunk(b"IEND", b""))


def python_docx_package():
    d = docx.Document()
    d.add_heading("Title", 0)
    d.add_paragraph("Hello {{name}}")
    table = d.add_table(rows=2, cols=2)
    table.cell(0, 0).text = "cell"
    d.add_picture(io.BytesIO(tiny_png()))
    d.sections[0].header.paragraphs[0].text = "header"
    buf = io.BytesIO()
    d.save(buf)
    return buf.getvalue()


def package_rels(target, mode=None):
    extra = f' TargetMode="{mode}"' if mode else ""
    return (f'<Relationships><Relationship Id="rId1" Type="{OFFICE_DOCUMENT}" '
            f'Target="{target}"{extra}/></Relationships>').encode()


def test_python_docx_packages_open(tmp_path):
    data = python_docx_package()
    document = qd.Document.open(data)
    assert document.warnings == []
    assert document.template_variables == ["name"]
    path = tmp_path / "written.docx"
    path.write_bytes(data)
    assert qd.Document.open_path(path).warnings == []


def test_the_body_of_a_python_docx_document_is_read():
    d = docx.Document()
    d.add_paragraph("first")
    table = d.add_table(rows=1, cols=2)
    table.cell(0, 1).text = "in a cell"
    d.add_paragraph("last")
    buf = io.BytesIO()
    d.save(buf)
    document = qd.Document.open(buf.getvalue())
    assert [p.text for p in document.paragraphs()] == ["first", "", "in a cell", "last"]
    assert len(document.tables()) == 1


def test_a_new_document_has_the_default_edit_metadata(blank_document):
    assert blank_document.author == "python"
    assert blank_document.timestamp == "1970-01-01T00:00:00.000Z"
    assert blank_document.origin == "local"


REFUSED = [
    ("empty bytes", b"", "container error: bad zip: "),
    ("not a zip", b"PK\x03\x04 but nothing more", "container error: bad zip: "),
    ("unsafe entry path", package([("/etc/passwd", b"")]),
     "container error: unsafe zip entry path: /etc/passwd"),
    ("duplicate after normalisation",
     package([("word/document.xml", MINIMAL_DOCUMENT), ("word//document.xml", b"")]),
     "container error: duplicate normalized zip entry path: word//document.xml"),
    ("external officeDocument target",
     package([("_rels/.rels", package_rels("word/document.xml", "External")),
              ("word/document.xml", MINIMAL_DOCUMENT)]),
     "invalid relationship in _rels/.rels: officeDocument target must be internal"),
    ("officeDocument target naming no entry",
     package([("_rels/.rels", package_rels("word/main.xml"))]),
     "invalid relationship in _rels/.rels: officeDocument target is missing: word/main.xml"),
    ("unsafe internal target", package([("_rels/.rels", package_rels("../../x.xml"))]),
     'invalid relationship in _rels/.rels: unsafe internal target path "../../x.xml"'),
    ("malformed main part", package([("word/document.xml", b"<w:document>")]),
     "malformed XML in word/document.xml"),
]


@pytest.mark.parametrize("case,data,message", REFUSED, ids=[c[0] for c in REFUSED])
def test_hostile_packages_are_refused(case, data, message):
    with pytest.raises(qd.ParseError) as info:
        qd.Document.open(data)
    assert str(info.value).startswith(message)


def test_crc_mismatch_is_a_read_failure():
    data = bytearray(package([("word/document.xml", MINIMAL_DOCUMENT)]))
    crc_at = data.rfind(b"PK\x01\x02") + 16  # the central header's CRC-32
    data[crc_at] ^= 1
    data[14] ^= 1  # and the local header's, so both agree and only the content differs
    with pytest.raises(qd.ParseError,
                       match="^container error: read failed for word/document.xml: "
                             "invalid checksum$"):
        qd.Document.open(bytes(data))


@pytest.mark.parametrize("entries", [
    [("[Content_Types].xml", b"<Types/>")],
    [("_rels/.rels", b"<Relationships/>"), ("word/document.xml", b"")],
])
def test_a_missing_main_part_opens_with_a_warning(entries):
    assert qd.Document.open(package(entries)).warnings == ["No document.xml found in DOCX"]


def test_without_package_relationships_the_main_part_is_word_document_xml():
    document = qd.Document.open(package([("word/document.xml", MINIMAL_DOCUMENT)]))
    assert document.warnings == []


def test_a_true_depth_limit_acts_as_one():
    nested = package([("word/document.xml", MINIMAL_DOCUMENT)])
    flat = package([("word/document.xml", b"<w:document/>")])
    with pytest.raises(qd.ParseError) as info:
        qd.Document.open(nested, limits={"max_xml_depth": True})
    assert str(info.value) == "resource limit xmlDepth exceeded in word/document.xml"
    assert qd.Document.open(flat, limits={"max_xml_depth": True}).warnings == []
    with pytest.raises(qd.ParseError, match="^resource limit xmlDepth exceeded in _rels/.rels$"):
        qd.Document.open(python_docx_package(), limits={"max_xml_depth": True})


def test_open_path_refuses_what_open_refuses(tmp_path):
    path = tmp_path / "empty.docx"
    path.write_bytes(b"")
    with pytest.raises(qd.ParseError, match="^container error: bad zip: "):
        qd.Document.open_path(path)


# ---- author, origin, timestamp ----

def test_setters_store_any_text(blank_document):
    blank_document.timestamp = "yesterday"
    blank_document.author = ""
    assert blank_document.timestamp == "yesterday"
    assert blank_document.author == ""


@pytest.mark.parametrize("given,stored", [
    ("AGENT", "agent"), ("Remote", "remote"), ("system", "system"), ("local", "local")])
def test_origin_folds_ascii_case(blank_document, given, stored):
    blank_document.origin = given
    assert blank_document.origin == stored


@pytest.mark.parametrize("given,shown", [
    ("Bogus", '"bogus"'), (" agent", '" agent"'), ("\u0130gent", '"\u0130gent"'),
    ("", '""')])
def test_origin_refuses_other_names(blank_document, given, shown):
    blank_document.origin = "remote"
    with pytest.raises(ValueError) as info:
        blank_document.origin = given
    assert str(info.value) == f"origin must be local, agent, remote, or system, not {shown}"
    assert blank_document.origin == "remote"


@pytest.mark.parametrize("name", ["author", "origin", "timestamp"])
def test_edit_metadata_cannot_be_deleted(blank_document, name):
    with pytest.raises(AttributeError, match="^property has no deleter$"):
        delattr(blank_document, name)


@pytest.mark.parametrize("name", ["warnings", "template_variables"])
def test_read_only_properties_refuse_assignment(blank_document, name):
    with pytest.raises(AttributeError):
        setattr(blank_document, name, [])


def test_lists_are_new_on_every_read(blank_document):
    first = blank_document.warnings
    first.append("changed")
    assert blank_document.warnings == []


def test_the_interpreter_runs_other_threads_while_a_package_opens():
    import os
    import threading
    import time

    media = [(f"word/media/image{i}.png", os.urandom(100_000)) for i in range(200)]
    data = package([("word/document.xml", MINIMAL_DOCUMENT)] + media)
    timing = {}

    def open_it():
        begin = time.perf_counter()
        qd.Document.open(data)
        timing["open"] = time.perf_counter() - begin

    worker = threading.Thread(target=open_it)
    last, longest_gap = time.perf_counter(), 0.0
    worker.start()
    while worker.is_alive():
        now = time.perf_counter()
        longest_gap, last = max(longest_gap, now - last), now
    worker.join()
    # Were the lock held for the whole open, this loop would stall for all of it.
    assert longest_gap < timing["open"] / 2


def test_the_open_phase_times_hook_reads_a_documents_open(blank_document):
    hook = getattr(qd, "_open_phase_times_for_tests", None)
    if hook is None:
        pytest.skip("module installed without test hooks (use `make install`)")
    phases = hook(blank_document)
    assert sorted(phases) == ["finish", "inflate", "read"]
    assert all(isinstance(v, float) and 0 <= v < 60 for v in phases.values())
    with pytest.raises(TypeError, match="expected a Document"):
        hook(blank_document.paragraphs())
