import io
import os
import zipfile

import pytest

import _quillmere_docx as qd
import fixture_corpus

MINIMAL_DOCUMENT = (
    b'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
    b'<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">'
    b"<w:body/></w:document>"
)


def package(entries):
    """A zip package of (name, bytes) entries, in the order given."""
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            z.writestr(name, data)
    return buf.getvalue()


def reaches_pagination(document, envelope):
    """The envelope reads: pagination lays it out or refuses it, never the reader."""
    try:
        return document.layout(envelope)
    except qd.LayoutError:
        return None


@pytest.fixture
def blank_document():
    """A Document opened from a package whose body is empty."""
    return qd.Document.open(package([("word/document.xml", MINIMAL_DOCUMENT)]))


@pytest.fixture
def read_limits():
    """The record a `limits` value reads as, from the development install's hidden hook."""
    hook = getattr(qd, "_parse_limits_for_tests", None)
    if hook is None:
        pytest.skip("module installed without test hooks (use `make install`)")
    return hook


@pytest.fixture
def raise_sample():
    """Raises a sample failure of the module boundary, from the hidden hook."""
    hook = getattr(qd, "_raise_sample_for_tests", None)
    if hook is None:
        pytest.skip("module installed without test hooks (use `make install`)")
    return hook


def pytest_configure(config):
    fixture_corpus.register_marker(config)
    fixture_corpus.start_recording()


def pytest_collection_modifyitems(session, config, items):
    fixture_corpus.move_last(items)


def pytest_sessionfinish(session):
    # QMD_WRITE_OPENED_PACKAGES=folder keeps what the session opened, for the C++ test that reads
    # a folder of packages (QMD_DOCUMENT_READS_CORPUS) under the sanitizers.
    folder = os.environ.get("QMD_WRITE_OPENED_PACKAGES")
    if folder:
        fixture_corpus.write_recorded(folder)
    fixture_corpus.write_session_packages()
