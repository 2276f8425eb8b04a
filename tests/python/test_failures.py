"""Engine failures as Python exceptions, the JSON bridge, and C++ failures at the boundary."""
import json
import sys

import pytest

import _quillmere_docx as qd

SAMPLES = [
    ("Package", qd.ParseError, "container error: not a zip archive"),
    ("ParagraphNotFound", KeyError, 'paragraph "ab" was not found'),
    ("NotPlainParagraph", qd.UnsupportedEditError,
     'paragraph "ab" is not a plain single-run paragraph'),
    ("StoryEdit", qd.EditError, "story body already exists"),
    ("EditRejected", qd.EditError, "paragraph body:12 is the final paragraph of its story"),
    ("RenderPixelCap", qd.RenderError, "requested render is 5000x4000px, exceeds the "
     "16777216-pixel allocation cap; lower the page dimensions"),
    ("LayoutInput", qd.LayoutError, "unsupported: columns"),
    ("InvalidInput", ValueError, "image relationship id is empty"),
    ("ExportRefused", qd.ExportError, "invalid-options: maxBlocks must be at least 1"),
    ("JsonWriterFailure", qd.DocxError, "number is not finite"),
    ("JsonWriterFailureAt", qd.DocxError, "bad text at line 3 column 7"),
    ("bad_alloc", MemoryError, ""),
    ("bad_alloc_without_gil", MemoryError, ""),
    ("exhausted_allocation", MemoryError, ""),
]


@pytest.mark.parametrize("name,kind,message", SAMPLES, ids=[s[0] for s in SAMPLES])
def test_failures_raise_their_exception_with_one_message_argument(raise_sample, name, kind,
                                                                  message):
    with pytest.raises(BaseException) as info:
        raise_sample(name)
    assert type(info.value) is kind
    if message:
        assert info.value.args == (message,)


def test_other_cpp_exceptions_become_system_error(raise_sample):
    with pytest.raises(SystemError, match="broken invariant"):
        raise_sample("logic_error")


def test_export_refusal_carries_its_failure(raise_sample):
    with pytest.raises(qd.ExportError) as info:
        raise_sample("ExportRefused")
    failure = info.value.failure
    assert failure == {"code": "invalid-options", "target": None,
                       "message": "maxBlocks must be at least 1"}
    assert list(failure) == ["code", "target", "message"]

    with pytest.raises(qd.ExportError) as info:
        raise_sample("ExportRefusedWithTarget")
    assert str(info.value) == 'stale-document: say "x"\n'
    assert info.value.failure == {"code": "stale-document",
                                  "target": {"story": "body", "block": 2},
                                  "message": 'say "x"\n'}


def test_the_bridge_keeps_member_order(raise_sample):
    assert list(raise_sample("JsonText")) == ["b", "a"]
    assert raise_sample("JsonText") == {"b": 1, "a": [True, None]}


def test_the_bridge_imports_json_on_every_use(raise_sample, monkeypatch):
    class FakeJson:
        @staticmethod
        def loads(text):
            return ("fake", text)

    monkeypatch.setitem(sys.modules, "json", FakeJson)
    assert raise_sample("JsonText") == ("fake", '{"b":1,"a":[true,null]}')
    monkeypatch.setitem(sys.modules, "json", json)
    assert raise_sample("JsonText") == {"b": 1, "a": [True, None]}


def test_a_failing_failure_object_leaves_the_export_error_without_it(raise_sample, monkeypatch):
    class BrokenJson:
        @staticmethod
        def loads(text):
            raise RuntimeError("no")

    monkeypatch.setitem(sys.modules, "json", BrokenJson)
    with pytest.raises(qd.ExportError) as info:
        raise_sample("ExportRefused")
    assert not hasattr(info.value, "failure")
    assert info.value.__context__ is None
