"""Document.layout writes the text of a plain envelope itself instead of calling json.dumps: the
text must be the one dumps writes, byte for byte (a reading failure names its place in it), and
every value the shortcut does not take, or a dumps that is not the json package's own, still goes
through dumps."""
import collections
import json
import sys

import pytest
from hypothesis import given, settings, strategies as st

import _quillmere_docx as qd

plain_text = getattr(qd, "_plain_json_text_for_tests", None)
pytestmark = pytest.mark.skipif(plain_text is None, reason="needs a development install's test hooks")


class Str(str):
    pass


class Int(int):
    pass


def nested(depth):
    value = []
    for _ in range(depth - 1):
        value = [value]
    return value


SAME_AS_DUMPS = [
    {},
    [],
    (),
    {"measured": [], "options": {"pageSize": {"w": 816, "h": 1056.0}}},
    [0, -1, 2**63, -(2**70), 0.1, -0.0, 1e16, 1e-5, 123.456e300, 5e-324, 1.0, 2.5],
    [float("nan"), float("inf"), -float("inf")],  # dumps' bare words, which the reader refuses
    [True, False, None, (1, ("x",))],
    {"é": "ü\U0001F600\x7f\x00\x1f\"\\/\t\n\r\b\f~ ", "": ""},
    {"deep": [[[[[[[[[[[{"a": [1]}]]]]]]]]]]]},
    nested(128),
]

LEFT_TO_DUMPS = [
    {1: "a non-str key"},
    {Str("k"): 1},
    [Str("a str subclass")],
    [Int(3)],
    collections.OrderedDict(a=1),
    [b"bytes"],
    ["\ud800"],  # a lone surrogate, which dumps escapes
    [object()],
    nested(129),  # deeper than the shortcut goes
]


@pytest.mark.parametrize("value", SAME_AS_DUMPS)
def test_plain_values_are_written_as_dumps_writes_them(value):
    assert plain_text(value) == json.dumps(value)


@pytest.mark.parametrize("value", LEFT_TO_DUMPS)
def test_other_values_are_left_to_dumps(value):
    assert plain_text(value) is None


def test_a_cycle_is_left_to_dumps_which_names_it(blank_document):
    cycle = []
    cycle.append(cycle)
    assert plain_text({"measured": cycle}) is None
    with pytest.raises(ValueError, match="Circular reference detected"):
        blank_document.layout({"measured": cycle})


json_values = st.recursive(
    st.none() | st.booleans() | st.integers() | st.floats(allow_nan=True, allow_infinity=True) | st.text(),
    lambda inner: st.lists(inner, max_size=4) | st.dictionaries(st.text(max_size=6), inner, max_size=4)
    | st.tuples(inner, inner),
    max_leaves=30)


@settings(max_examples=400, deadline=None)
@given(json_values)
def test_any_plain_value_reads_as_dumps_writes_it(value):
    written = plain_text(value)
    assert written is None or written == json.dumps(value)
    if written is None:  # only a lone surrogate sends text of these kinds to dumps
        assert any(0xD800 <= ord(c) <= 0xDFFF for c in json.dumps(value, ensure_ascii=False))


def test_a_refusal_names_the_place_dumps_text_has(blank_document):
    sent = {"measured": [{"block": {"kind": "paragraph", "id": "é\U0001F600", "runs": 1.5}}]}
    errors = []
    for form in (sent, json.dumps(sent)):
        with pytest.raises(ValueError) as info:
            blank_document.layout(form)
        errors.append(str(info.value))
    assert errors[0] == errors[1] and "column" in errors[0]


def test_a_replaced_dumps_or_json_module_is_called(blank_document, monkeypatch):
    calls = []

    def dumps(value):
        calls.append(value)
        return '{"measured": []}'

    monkeypatch.setattr(json, "dumps", dumps)
    assert blank_document.layout({"measured": "not a list"}).pages == 1
    monkeypatch.undo()

    class FakeJson:
        @staticmethod
        def dumps(value):
            calls.append(value)
            return '{"measured": []}'

    monkeypatch.setitem(sys.modules, "json", FakeJson)
    assert blank_document.layout({"measured": "not a list"}).pages == 1
    monkeypatch.undo()
    assert calls == [{"measured": "not a list"}] * 2
    with pytest.raises(ValueError, match="invalid layout input"):
        blank_document.layout({"measured": "not a list"})
