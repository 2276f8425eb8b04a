"""DisplayList: adopting a display list from JSON text, what the object hands out (json, to_dict,
primitives, contract_version, len, repr, write), the refusals, and a property test that the
written text is a fixed point of from_json whatever the records hold."""
import json
import re
import os

import pytest
from hypothesis import given, settings, strategies as st

import _quillmere_docx as qd

PAGE = '{"pageIndex":0,"width":816,"height":1056,"primitives":[]}'


def rect(n):
    return {"kind": "rect", "x": n, "y": 0, "w": 1, "h": 1, "fill": "#000"}


def page(index, primitives, **extra):
    return {"pageIndex": index, "width": 816, "height": 1056, "primitives": primitives, **extra}


@pytest.mark.parametrize("text, pages, primitives, version, written", [
    ('{"pages":[]}', 0, 0, None, '{"pages":[]}'),
    ('{"contractVersion":3,"pages":[],"extra":{"a":[1]}}', 0, 0, 3, '{"contractVersion":3,"pages":[]}'),
    ('{"contractVersion":null,"pages":[]}', 0, 0, None, '{"pages":[]}'),
    ('[3, []]', 0, 0, 3, '{"contractVersion":3,"pages":[]}'),
    ('\n{ "pages" : [ ' + PAGE + ' ] }\t', 1, 0, None, '{"pages":[' + PAGE + ']}'),
])
def test_adopted_lists_hold_the_writers_text(text, pages, primitives, version, written):
    adopted = qd.DisplayList.from_json(text)
    assert (len(adopted), adopted.primitives, adopted.contract_version) == (pages, primitives, version)
    assert adopted.json == written
    assert adopted.to_dict() == json.loads(written)
    assert adopted.to_dict() is not adopted.to_dict()


@pytest.mark.parametrize("text, message", [
    ('{"contractVersion":-1,"pages":[]}', "invalid value: integer `-1`, expected u32 at line 1 column 21"),
    ('{"contractVersion":4294967296,"pages":[]}', "invalid value: integer `4294967296`, expected u32"),
    ('{"contractVersion":3}', "missing field `pages`"),
    ('{"pages":[],"pages":[]}', "duplicate field `pages`"),
    ("[]", "expected struct DisplayList with 2 elements"),
    ("[3]", "expected struct DisplayList with 2 elements"),
    ("", "EOF while parsing a value"),
    ('{"pages":[{"pageIndex":0,"width":816,"height":1056}]}', "missing field `primitives`"),
    ('{"pages":[' + PAGE + ']} x', "trailing characters"),
])
def test_unreadable_lists_raise_value_error(text, message):
    with pytest.raises(ValueError) as info:
        qd.DisplayList.from_json(text)
    assert str(info.value).startswith("invalid display list: ")
    assert message in str(info.value)
    assert " at line " in str(info.value)


def test_text_must_be_a_str():
    with pytest.raises(TypeError) as info:
        qd.DisplayList.from_json(b'{"pages":[]}')
    assert "text" in "".join(getattr(info.value, "__notes__", []))


def test_repr_counts_page_level_primitives_only():
    region = {"rId": "rId1", "kind": "header", "y": 0, "height": 10, "primitives": [rect(9)]}
    text = json.dumps({"pages": [
        page(0, [rect(1), rect(2), rect(3)], header=region, footer=dict(region, kind="footer"),
             noteAreas=[{"primitives": [rect(5)], "separatorPrimitives": [rect(6)]}],
             pageBorders=[{"x": 0, "y": 0, "w": 1, "h": 1}]),
        page(1, [rect(1), rect(2), rect(3), rect(4)]),
    ]})
    adopted = qd.DisplayList.from_json(text)
    assert repr(adopted) == "DisplayList(pages=2, primitives=7)"
    assert (len(adopted), adopted.primitives) == (2, 7)


def test_write_replaces_the_file_with_exactly_the_text(tmp_path):
    adopted = qd.DisplayList.from_json('{"pages":[' + PAGE + ']}')
    target = tmp_path / "list.json"
    target.write_text("x" * 10_000)
    assert adopted.write(target) is None
    assert target.read_text() == adopted.json
    adopted.write(str(tmp_path / "new.json"))
    mode = os.stat(tmp_path / "new.json").st_mode & 0o777
    umask = os.umask(0)
    os.umask(umask)
    assert mode == 0o666 & ~umask


def test_write_failures_raise_os_error(tmp_path):
    adopted = qd.DisplayList.from_json('{"pages":[]}')
    with pytest.raises(OSError) as info:
        adopted.write(str(tmp_path / "a\0b"))
    assert info.value.errno is None
    assert "file name contained an unexpected NUL byte" in str(info.value)
    with pytest.raises(OSError) as info:
        adopted.write(tmp_path / "missing" / "list.json")
    assert info.value.errno is not None


# ---- Generated display lists: json -> from_json -> json is a fixed point ----

numbers = st.one_of(
    st.integers(min_value=0, max_value=2**64 - 1),
    st.integers(min_value=-2**63, max_value=-1),
    st.floats(allow_nan=False, allow_infinity=False),
)
texts = st.text(max_size=8)
free = st.recursive(st.none() | st.booleans() | numbers | texts,
                    lambda inner: st.lists(inner, max_size=3) | st.dictionaries(texts, inner, max_size=3),
                    max_leaves=6)
clip = st.fixed_dictionaries({}, optional={k: numbers for k in "xywh"})
sdt = st.fixed_dictionaries({"groupId": texts, "sdtType": texts},
                            optional={"depth": st.integers(0, 2**64 - 1), "checked": st.booleans()})
metadata = st.fixed_dictionaries({}, optional={
    "docStart": st.integers(-2**63, 2**63 - 1), "blockId": numbers, "paraId": texts,
    "commentIds": st.lists(texts, max_size=2), "listMarkerRevision": st.sampled_from(["ins", "del"]),
    "revision": st.fixed_dictionaries({"author": texts, "date": texts, "revisionId": texts,
                                        "kind": st.sampled_from(["ins", "del"])}),
    "sdt": sdt, "sdtPath": st.lists(sdt, min_size=1, max_size=2), "bidiLevel": st.integers(0, 255),
    "clipGroup": st.fixed_dictionaries({}, optional={"id": texts, "clip": clip, "opacity": numbers}),
    "style": st.sampled_from(["solid", "double", "wave", "outset"]),
    "drawingScene": free.filter(lambda v: v is not None), "effects": st.lists(free, min_size=1, max_size=2),
    "table": st.fixed_dictionaries({"tableId": texts, "rowStart": st.integers(0, 9), "rowEnd": st.integers(0, 9),
                                    "rowCount": st.integers(0, 9), "columnCount": st.integers(0, 9)}),
    "inlineShapeAtom": st.just(True),
})
glyph = st.fixed_dictionaries({"id": st.integers(0, 2**32 - 1), "x": st.floats(allow_nan=False, allow_infinity=False),
                               "y": st.floats(-1e6, 1e6), "cluster": st.integers(0, 2**32 - 1),
                               "advance": st.floats(0, 100)}, optional={"bidiLevel": st.integers(0, 255)})
command = st.one_of(
    st.fixed_dictionaries({"type": st.sampled_from(["move", "line"]), "x": numbers, "y": numbers}),
    st.fixed_dictionaries({"type": st.just("quad"), "cpx": numbers, "cpy": numbers, "x": numbers, "y": numbers}),
    st.just({"type": "close"}),
)
kinds = st.one_of(
    st.fixed_dictionaries({"kind": st.just("text"), "text": texts, "x": numbers, "baselineY": numbers,
                           "width": numbers, "font": texts, "color": texts},
                          optional={"paintClip": clip, "rtl": st.booleans(), "opacity": numbers,
                                    "allCaps": st.just(True), "textShadow": texts}),
    st.fixed_dictionaries({"kind": st.just("glyphRun"), "fontId": st.integers(0, 2**32 - 1),
                           "size": st.floats(0, 1000), "color": texts, "text": texts,
                           "glyphs": st.lists(glyph, max_size=3)}),
    st.fixed_dictionaries({"kind": st.just("rect"), "x": numbers, "y": numbers, "w": numbers, "h": numbers,
                           "fill": texts}),
    st.fixed_dictionaries({"kind": st.just("line"), "x1": numbers, "y1": numbers, "x2": numbers, "y2": numbers,
                           "strokeWidth": numbers, "color": texts},
                          optional={"dash": st.lists(numbers, max_size=3),
                                    "role": st.sampled_from(["border", "table-cut"]),
                                    "borderStyle": st.sampled_from(["dashDot", "ridge"]),
                                    "borderOwner": st.sampled_from(["cell", "textBox"])}),
    st.fixed_dictionaries({"kind": st.just("image"), "relId": texts, "x": numbers, "y": numbers, "w": numbers,
                           "h": numbers},
                          optional={"decorative": st.just(True),
                                    "crop": st.fixed_dictionaries({k: numbers for k in ("top", "right", "bottom", "left")}),
                                    "altText": texts}),
    st.fixed_dictionaries({"kind": st.just("shape"), "x": numbers, "y": numbers, "w": numbers, "h": numbers,
                           "geometryPath": st.lists(command, max_size=3)},
                          optional={"stroke": st.fixed_dictionaries({"color": texts, "width": numbers}),
                                    "transform": st.fixed_dictionaries({}, optional={"rotation": numbers,
                                                                                     "flipH": st.just(True)})}),
    st.fixed_dictionaries({"kind": st.just("decoration"),
                           "deco": st.sampled_from(["underline", "comment-range", "spell"]),
                           "x": numbers, "y": numbers, "w": numbers, "h": numbers, "color": texts},
                          optional={"dotted": st.just(True)}),
)


@st.composite
def primitives(draw):
    primitive = dict(draw(kinds))
    for key, value in draw(metadata).items():
        primitive.setdefault(key, value)
    return primitive


pages = st.builds(
    lambda index, body, extra: page(index, body, **extra),
    st.integers(0, 2**64 - 1), st.lists(primitives(), max_size=3),
    st.fixed_dictionaries({}, optional={
        "background": texts, "contentBounds": st.fixed_dictionaries({k: numbers for k in ("x", "y", "width", "height")}),
        "header": st.fixed_dictionaries({"rId": texts, "kind": st.sampled_from(["header", "footer"]), "y": numbers,
                                         "height": numbers, "primitives": st.lists(primitives(), max_size=2)}),
        "noteAreas": st.lists(st.fixed_dictionaries({}, optional={
            "noteIds": st.lists(st.integers(-2**63, 2**63 - 1), min_size=1, max_size=2),
            "primitives": st.lists(primitives(), min_size=1, max_size=2)}), min_size=1, max_size=2),
        "pageBorders": st.lists(st.fixed_dictionaries({k: numbers for k in "xywh"}, optional={
            "zOrder": st.sampled_from(["front", "back"]),
            "top": st.fixed_dictionaries({"width": numbers, "color": texts, "style": texts})}), min_size=1, max_size=2),
    }))


def no_repeated_keys(pairs):
    keys = [key for key, _ in pairs]
    assert len(keys) == len(set(keys))
    return pairs


def significant_digits(number_text):
    mantissa = number_text.lstrip("-").split("e")[0].split("E")[0]
    return mantissa.replace(".", "").lstrip("0")


@settings(max_examples=150, deadline=None)
@given(st.lists(pages, max_size=3), st.none() | st.integers(0, 2**32 - 1))
def test_written_text_is_a_fixed_point(page_list, version):
    document = {"pages": page_list} if version is None else {"contractVersion": version, "pages": page_list}
    adopted = qd.DisplayList.from_json(json.dumps(document))
    again = qd.DisplayList.from_json(adopted.json)
    assert again.json == adopted.json
    pairs = json.loads(adopted.json, object_pairs_hook=no_repeated_keys)
    first_page_keys = [key for key, _ in pairs[-1][1][0]] if page_list else []
    assert first_page_keys[:3] == (["pageIndex", "width", "height"] if page_list else [])
    # Every float reads back to the same value, with as many digits as Python's repr gives it.
    written_floats = []
    json.loads(adopted.json, parse_float=lambda text: written_floats.append(text) or float(text))
    for text in written_floats:
        assert significant_digits(text) == significant_digits(repr(float(text)))
    given_floats = []
    json.loads(json.dumps(document), parse_float=lambda text: given_floats.append(float(text)) or float(text))
    assert sorted(float(text) for text in written_floats) == sorted(given_floats)
