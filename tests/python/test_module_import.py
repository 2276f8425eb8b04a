import _quillmere_docx as qd


def test_version():
    assert qd.__version__ == "0.2.0"
