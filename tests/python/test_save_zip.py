"""The save's zip writer, read back by Python's own zipfile."""

import io
import zipfile

import pytest

import _quillmere_docx as qd


@pytest.fixture
def zip_package():
    hook = getattr(qd, "_zip_package_for_tests", None)
    if hook is None:
        pytest.skip("module built without test hooks")
    return hook


def test_every_entry_has_the_fixed_header_fields(zip_package):
    parts = [
        ("[Content_Types].xml", b"<Types/>"),
        ("word/document.xml", b"<w:document/>" * 100),
        ("word/media/\u00e9t\u00e9.png", b"\x89PNG\x00\xff"),
        ("empty.bin", b""),
    ]
    archive = zip_package(parts)
    with zipfile.ZipFile(io.BytesIO(archive)) as z:
        assert z.testzip() is None
        assert z.comment == b""
        infos = z.infolist()
        assert [i.filename for i in infos] == [name for name, _ in parts]
        for info, (name, data) in zip(infos, parts):
            assert z.read(info) == data
            assert info.date_time == (1980, 1, 1, 0, 0, 0)
            assert info.external_attr >> 16 == 0o100644
            assert info.create_system == 3
            assert info.compress_type == zipfile.ZIP_DEFLATED
            assert info.comment == b""
            assert info.extra == b""
            # Only a name with a non-ASCII byte says it is UTF-8; no data descriptors.
            assert info.flag_bits == (0x800 if not name.isascii() else 0)


def test_an_empty_list_is_an_archive_without_entries(zip_package):
    with zipfile.ZipFile(io.BytesIO(zip_package([]))) as z:
        assert z.infolist() == []


def test_a_backslash_name_is_stored_as_passed(zip_package):
    archive = zip_package([("word\\a.xml", b"x")])
    assert b"word\\a.xml" in archive
    with zipfile.ZipFile(io.BytesIO(archive)) as z:
        assert z.read(z.infolist()[0]) == b"x"


def test_the_same_parts_give_the_same_bytes(zip_package):
    parts = [("a.xml", b"<a>" + bytes(range(256)) * 50 + b"</a>"), ("b/c.xml", b"text")]
    assert zip_package(parts) == zip_package(list(parts))


@pytest.mark.parametrize(
    "names, message",
    [
        (["word/a.xml", "word/./a.xml"], "duplicate normalized zip entry path: word/./a.xml"),
        (["/word/a.xml"], "unsafe zip entry path: /word/a.xml"),
        (["C:a.xml"], "unsafe zip entry path: C:a.xml"),
        (["word/../../a.xml"], "unsafe zip entry path: word/../../a.xml"),
    ],
)
def test_refused_names(zip_package, names, message):
    with pytest.raises(qd.ParseError, match=message.replace(".", r"\.")):
        zip_package([(n, b"") for n in names])


def test_entry_count_limit(zip_package):
    assert len(zipfile.ZipFile(io.BytesIO(zip_package([(f"p{i}", b"") for i in range(5000)]))).infolist()) == 5000
    with pytest.raises(qd.ParseError, match="zip entry count exceeds 5000"):
        zip_package([(f"p{i}", b"") for i in range(5001)])
