"""The styles, numbering and settings parts are read when a package opens: python-docx's
template opens, and its styles part meets the leaf-value and nesting-depth limits."""
import io
import zipfile

import docx
import pytest

import _quillmere_docx as qd


def python_docx_package():
    d = docx.Document()
    d.add_paragraph("Item", style="List Bullet")
    buf = io.BytesIO()
    d.save(buf)
    return buf.getvalue()


def replaced(data, name, content):
    out = io.BytesIO()
    with zipfile.ZipFile(io.BytesIO(data)) as src, zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as dst:
        for info in src.infolist():
            dst.writestr(info.filename, content if info.filename == name else src.read(info.filename))
    return out.getvalue()


def test_python_docx_styles_are_read():
    data = python_docx_package()
    assert qd.Document.open(data).warnings == []
    with pytest.raises(qd.ParseError, match="^resource limit leafValues exceeded in word/styles.xml$"):
        qd.Document.open(data, limits={"max_leaf_values": 1})
    with pytest.raises(qd.ParseError, match="^resource limit nestingDepth exceeded in word/styles.xml$"):
        qd.Document.open(data, limits={"max_nesting_depth": 0})


@pytest.mark.parametrize("part", ["word/styles.xml", "word/numbering.xml", "word/settings.xml"])
def test_a_malformed_part_fails_the_open(part):
    data = replaced(python_docx_package(), part, b"<w:root><w:unclosed></w:root>")
    with pytest.raises(qd.ParseError, match=f"^malformed XML in {part}"):
        qd.Document.open(data)


@pytest.mark.parametrize("part", ["word/styles.xml", "word/numbering.xml", "word/settings.xml"])
def test_a_part_that_is_not_text_gives_the_defaults(part):
    data = replaced(python_docx_package(), part, b"<w:root>\x00</w:root>")
    assert qd.Document.open(data).warnings == []
