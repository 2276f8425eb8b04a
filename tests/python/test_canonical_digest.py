"""The canonical digest an open keeps when asked (only the development hook asks): the kept
digest is the SHA-256 of the kept input, the input is the domain line and compact JSON with
sorted keys, and it carries the package bytes whole."""
import base64
import hashlib
import io
import json
import struct
import zlib

import docx
import pytest
from docx.shared import Inches

import _quillmere_docx as qd

DOMAIN_LINE = b"docx-document-canonical-v1\n"


def tiny_png():
    """A one-pixel PNG, enough for python-docx to place as a picture."""

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", 1, 1, 8, 2, 0, 0, 0)
    pixels = zlib.compress(b"\x00\xff\x00\x00")
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", pixels) + chunk(b"IEND", b"")


def package_with_picture_table_and_comment():
    document = docx.Document()
    document.add_heading("Quarterly \u00e9t\u00e9", level=1)
    paragraph = document.add_paragraph("A list item with a tab\tand a quote \"here\"", style="List Bullet")
    document.add_comment(paragraph.runs, text="Check this", author="Ann", initials="A")
    document.add_picture(io.BytesIO(tiny_png()), width=Inches(1))
    table = document.add_table(rows=2, cols=2)
    table.cell(0, 0).text = "a"
    table.cell(1, 1).text = "d"
    document.sections[0].header.paragraphs[0].text = "Header"
    buf = io.BytesIO()
    document.save(buf)
    return buf.getvalue()


@pytest.fixture(scope="module")
def digest_of():
    hook = getattr(qd, "_canonical_digest_for_tests", None)
    if hook is None:
        pytest.skip("module installed without test hooks (use `make install`)")
    return hook


def test_the_kept_digest_is_the_sha256_of_the_kept_input(digest_of):
    data = package_with_picture_table_and_comment()
    text, digest = digest_of(data)
    raw = base64.b64decode(text, validate=True)
    assert base64.b64encode(raw).decode() == text
    assert raw.startswith(DOMAIN_LINE) and raw.endswith(b"\n")
    assert len(digest) == 64 and digest == digest.lower()
    assert hashlib.sha256(raw).hexdigest() == digest

    canonical = raw[len(DOMAIN_LINE) : -1]
    value = json.loads(canonical)
    # Compact, keys in byte order: the same text an independent writer gives for what it reads.
    assert json.dumps(value, sort_keys=True, separators=(",", ":"), ensure_ascii=False).encode() == canonical
    buffer = value["originalBuffer"]["$binary"]
    assert base64.b64decode(buffer["base64"]) == data and buffer["byteLength"] == len(data)
    package = value["package"]
    assert len(package["document"]["comments"]) == 1
    media = dict(package["media"]["$map"])
    assert any(base64.b64decode(m["data"]["$binary"]["base64"]) == tiny_png() for m in media.values())
    assert [key for key, _ in package["headers"]["$map"]] != []
    assert package["styles"]["styles"]

    assert digest_of(data) == (text, digest)


def test_another_package_gives_another_digest(digest_of):
    first = package_with_picture_table_and_comment()
    document = docx.Document()
    document.add_paragraph("Only this")
    buf = io.BytesIO()
    document.save(buf)
    assert digest_of(first)[1] != digest_of(buf.getvalue())[1]


def test_a_package_that_does_not_open_raises_as_a_document_open_does(digest_of):
    with pytest.raises(qd.ParseError) as raised:
        digest_of(b"not a zip")
    with pytest.raises(qd.ParseError) as opened:
        qd.Document.open(b"not a zip")
    assert str(raised.value) == str(opened.value)
