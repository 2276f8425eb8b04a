"""register_font and register_image: the checks in their order, the chains and image keys they
file under, and a refusal that changes nothing."""
import pytest

import _quillmere_docx as qd
import font_fixtures

FACE = font_fixtures.face_a()
NO_OS2 = font_fixtures.fixtures()["no_os2.ttf"]
NO_HEAD_NO_OS2 = font_fixtures.fixtures()["no_head_no_os2.ttf"]
LIMIT = 33554432


class Blob(bytes):
    pass


def registrations(doc):
    chains, counted, faces, images = qd._registrations_for_tests(doc)
    assert counted == faces
    return chains, faces, images


def oversized():
    # The face's bytes padded past the limit: valid up to the size check.
    return FACE + b"\0" * (LIMIT + 1 - len(FACE))


def font_call(doc, case):
    return doc.register_font(*case["args"], **case.get("kwargs", {}))


FONT_CASES = [
    ({"args": ("Serif", FACE), "kwargs": {"bold": None}}, TypeError, "bool"),
    ({"args": ("Serif", FACE), "kwargs": {"italic": None}}, TypeError, "bool"),
    ({"args": (" \u3000 ", FACE)}, ValueError, "font family is empty"),
    ({"args": ("", oversized())}, qd.RenderError, f"font exceeds {LIMIT} bytes"),
    ({"args": ("Serif", b"not a font")}, ValueError, "font parse error: not an OpenType font"),
    ({"args": ("Serif", NO_OS2)}, ValueError, "font is missing required table OS/2"),
    ({"args": ("Serif", NO_HEAD_NO_OS2)}, ValueError, "font is missing required table head"),
    ({"args": ("Serif", font_fixtures.collection(FACE))}, ValueError,
     "font parse error: font collections are not supported"),
    ({"args": (b"Serif", FACE)}, TypeError, "str"),
    ({"args": ("Serif", "text")}, TypeError, "bytes"),
]


@pytest.mark.parametrize("case,error,message", FONT_CASES)
def test_register_font_refusals_change_nothing(blank_document, case, error, message):
    assert blank_document.register_font("Any", FACE) == 0
    before = registrations(blank_document)
    with pytest.raises(error) as raised:
        font_call(blank_document, case)
    assert message in str(raised.value)
    assert registrations(blank_document) == before
    assert blank_document.register_font("Other", FACE) == 1


def test_ids_count_up_whatever_the_family_and_chains_keep_their_order(blank_document):
    doc = blank_document
    assert doc.register_font("Serif", FACE) == 0
    assert doc.register_font("Sans", FACE, bold=True) == 1
    assert doc.register_font("  Serif Test ", FACE) == 2
    assert doc.register_font("serif test", Blob(FACE)) == 3
    assert doc.register_font("ΟΔΟΣ", FACE, bold=True, italic=True) == 4
    chains, faces, _ = registrations(doc)
    assert faces == 5
    assert chains == {
        "serif|false|false": [0],
        "sans|true|false": [1],
        "serif test|false|false": [2, 3],
        "οδος|true|true": [4],
    }


def test_font_size_limit_is_exact_and_checked_first(blank_document):
    exact = FACE + b"\0" * (LIMIT - len(FACE))
    # Trailing bytes past the tables do not make a font invalid.
    assert blank_document.register_font("Serif", exact) == 0
    with pytest.raises(qd.RenderError, match=f"font exceeds {LIMIT} bytes"):
        blank_document.register_font("   ", exact + b"\0")


def test_the_257th_face_is_refused(blank_document):
    for expected in range(256):
        assert blank_document.register_font("Serif", FACE) == expected
    with pytest.raises(qd.RenderError, match="more than 256 font faces"):
        blank_document.register_font("Serif", FACE)
    assert registrations(blank_document)[1] == 256


IMAGE_CASES = [
    ({"scope": "Page"}, ValueError,
     'scope must be body, header_footer, footnotes, or endnotes, not "page"'),
    ({"scope": ""}, ValueError, 'scope must be body, header_footer, footnotes, or endnotes, not ""'),
    ({"scope": "header_footer"}, ValueError, "the header_footer scope needs the part's relationship id"),
    ({"scope": "header_footer", "part": None}, ValueError,
     "the header_footer scope needs the part's relationship id"),
    ({"scope": None}, TypeError, "str"),
    ({"part": 3}, TypeError, "str"),
    ({"rel_id": ""}, ValueError, "image relationship id is empty"),
    ({"data": b"\0" * (LIMIT + 1)}, qd.RenderError, f"image exceeds {LIMIT} bytes"),
]


@pytest.mark.parametrize("changes,error,message", IMAGE_CASES)
def test_register_image_refusals_change_nothing(blank_document, changes, error, message):
    blank_document.register_image("rId1", b"first")
    before = registrations(blank_document)
    args = {"rel_id": "rId2", "data": b"png"} | changes
    with pytest.raises(error) as raised:
        blank_document.register_image(args.pop("rel_id"), args.pop("data"), **args)
    assert message in str(raised.value)
    assert registrations(blank_document) == before


def test_image_keys_name_their_scope(blank_document):
    doc = blank_document
    assert doc.register_image("rId1", b"a") is None
    doc.register_image("rId1", b"b", scope="footnotes")
    doc.register_image("rId1", b"c", scope="Header_Footer", part="rId9")
    doc.register_image("rId1", b"d", scope="HEADER_FOOTER", part="")
    doc.register_image("rId1", b"", scope="endnotes")
    doc.register_image("rId1", b"e")  # replaces the body's bytes
    assert registrations(doc)[2] == {
        "\x1frId1": b"e",
        "footnotes\x1frId1": b"b",
        "hf:rId9\x1frId1": b"c",
        "hf:\x1frId1": b"d",
        "endnotes\x1frId1": b"",
    }


def test_the_257th_image_key_is_refused_but_held_keys_are_replaced(blank_document):
    doc = blank_document
    for i in range(256):
        doc.register_image(f"rId{i}", b"x")
    with pytest.raises(qd.RenderError, match="more than 256 images"):
        doc.register_image("rId0", b"x", scope="footnotes")
    doc.register_image("rId0", b"again")
    assert registrations(doc)[2]["\x1frId0"] == b"again"
    assert len(registrations(doc)[2]) == 256
