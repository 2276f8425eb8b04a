import pytest

import _quillmere_docx as qd


@pytest.fixture
def blank_document():
    """A Document over an empty state, from the development install's hidden hook."""
    factory = getattr(qd, "_blank_document_for_tests", None)
    if factory is None:
        pytest.skip("module installed without test hooks (use `make install`)")
    return factory()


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
