"""Binding and conversion of arguments: the interpreter's wordings, the argument notes, the
limits dictionary and the path forms. The opening methods reach the opener, which refuses the
bytes used here with ParseError."""
import os
import pathlib

import pytest

import _quillmere_docx as qd

REFUSED = qd.ParseError  # the opener's answer to bytes that are no package


def raised(call):
    with pytest.raises(Exception) as info:
        call()
    return info.value


# ---- Binding ----

BINDING_CASES = [
    ("unexpected keyword", lambda d: qd.Document.open(b"", bogus=1),
     "Document.open() got an unexpected keyword argument 'bogus'"),
    ("too many positional", lambda d: qd.Document.open(b"", None),
     "Document.open() takes 1 positional arguments but 2 were given"),
    ("none positional", lambda d: d.save(1),
     "Document.save() takes 0 positional arguments but 1 was given"),
    ("range of positional", lambda d: d.render_png(1, 2, 3),
     "Document.render_png() takes from 1 to 2 positional arguments but 3 were given"),
    ("missing positional", lambda d: qd.Document.open(),
     "Document.open() missing 1 required positional argument: 'data'"),
    ("two missing positional", lambda d: d.replace_text(),
     "Document.replace_text() missing 2 required positional arguments: 'para_id' and 'text'"),
    ("missing keyword", lambda d: d.export_structured(),
     "Document.export_structured() missing 1 required keyword argument: 'revision_view'"),
    ("multiple values", lambda d: qd.Document.open(b"", data=b""),
     "Document.open() got multiple values for argument 'data'"),
    ("multiple values by position", lambda d: d.register_font("f", b"", family="g"),
     "Document.register_font() got multiple values for argument 'family'"),
    ("module function", lambda d: qd.render_docx_markdown(),
     "render_docx_markdown() missing 1 required positional argument: 'content'"),
    ("static method of another class", lambda d: qd.DisplayList.from_json(text="", x=1),
     "DisplayList.from_json() got an unexpected keyword argument 'x'"),
]


@pytest.mark.parametrize("case,call,message", BINDING_CASES, ids=[c[0] for c in BINDING_CASES])
def test_binding_errors_use_the_interpreter_wording(blank_document, case, call, message):
    error = raised(lambda: call(blank_document))
    assert type(error) is TypeError
    assert str(error) == message
    assert not getattr(error, "__notes__", None)


def test_keyword_arguments_bind_like_positional_ones(blank_document):
    with pytest.raises(REFUSED):
        qd.Document.open(data=b"")
    with pytest.raises(KeyError):
        blank_document.replace_text(text="t", para_id="p")


# ---- Type conversions and their notes ----

CONVERSION_CASES = [
    ("bytearray data", lambda d: qd.Document.open(bytearray(b"x")), TypeError,
     "'bytearray' object is not an instance of 'bytes'", "data"),
    ("memoryview data", lambda d: qd.Document.open(memoryview(b"x")), TypeError,
     "'memoryview' object is not an instance of 'bytes'", "data"),
    ("None data", lambda d: qd.Document.open(None), TypeError,
     "'None' is not an instance of 'bytes'", "data"),
    ("limits not a dict", lambda d: qd.Document.open(b"", limits=[]), TypeError,
     "'list' object is not an instance of 'dict'", "limits"),
    ("text not a str", lambda d: qd.DisplayList.from_json(b"{}"), TypeError,
     "'bytes' object is not an instance of 'str'", "text"),
    ("text with a lone surrogate", lambda d: qd.DisplayList.from_json("\ud800"),
     UnicodeEncodeError, None, "text"),
    ("para_id not a str", lambda d: d.replace_text(1, "t"), TypeError,
     "'int' object is not an instance of 'str'", "para_id"),
    ("text not a str", lambda d: d.replace_text("p", None), TypeError,
     "'None' is not an instance of 'str'", "text"),
    ("bold None", lambda d: d.register_font("f", b"", bold=None), TypeError,
     "'None' is not an instance of 'bool'", "bold"),
    ("italic an int", lambda d: d.register_font("f", b"", italic=1), TypeError,
     "'int' object is not an instance of 'bool'", "italic"),
    ("scope None", lambda d: d.register_image("r", b"", scope=None), TypeError,
     "'None' is not an instance of 'str'", "scope"),
    ("part neither str nor None", lambda d: d.register_image("r", b"", part=1), TypeError,
     "'int' object is not an instance of 'str'", "part"),
    ("now not a str", lambda d: d.save(now=1), TypeError,
     "'int' object is not an instance of 'str'", "now"),
    ("update_modified_date an int", lambda d: d.save(update_modified_date=1), TypeError,
     "'int' object is not an instance of 'bool'", "update_modified_date"),
    ("bytes path", lambda d: d.save_path(b"out.docx"), TypeError,
     "'bytes' object is not an instance of 'str'", "path"),
    ("not a path", lambda d: d.save_path(1), TypeError, None, "path"),
    ("revision_view not a str", lambda d: d.export_structured(revision_view=1), TypeError,
     "'int' object is not an instance of 'str'", "revision_view"),
    ("max_blocks negative", lambda d: d.export_structured(revision_view="markup", max_blocks=-1),
     OverflowError, "out of range integral type conversion attempted", "max_blocks"),
    ("max_bytes above 32 bits",
     lambda d: d.export_markdown(revision_view="markup", max_bytes=2**32), OverflowError,
     "out of range integral type conversion attempted", "max_bytes"),
    ("max_bytes above 64 bits", lambda d: qd.render_docx_markdown({}, max_bytes=2**70),
     OverflowError, None, "max_bytes"),
    ("max_controls a float", lambda d: d.list_content_controls(max_controls=1.0), TypeError,
     None, "max_controls"),
    ("include_formatting None",
     lambda d: d.export_structured(revision_view="markup", include_formatting=None), TypeError,
     "'None' is not an instance of 'bool'", "include_formatting"),
    ("display_list a str", lambda d: d.render_png("{}"), TypeError,
     "'str' object is not an instance of 'DisplayList'", "display_list"),
    ("display_list a class", lambda d: d.render_png(qd.DisplayList), TypeError,
     "'type' object is not an instance of 'DisplayList'", "display_list"),
]


@pytest.mark.parametrize("case,call,kind,message,argument", CONVERSION_CASES,
                         ids=[c[0] for c in CONVERSION_CASES])
def test_conversion_errors_carry_the_argument_note(blank_document, case, call, kind, message,
                                                   argument):
    error = raised(lambda: call(blank_document))
    assert type(error) is kind
    if message is not None:
        assert str(error) == message
    assert error.__notes__ == [f"while processing '{argument}'"]


def test_bytes_subclass_and_index_objects_are_accepted(blank_document):
    class Data(bytes):
        pass

    class Seven:
        def __index__(self):
            return 7

    with pytest.raises(REFUSED):
        qd.Document.open(Data(b"PK"))
    # Both counts reach the engine, which takes 7 blocks and refuses the bytes.
    with pytest.raises(qd.ExportError, match="maxBytes may be at most 67108864"):
        blank_document.export_structured(revision_view="markup", max_blocks=Seven(),
                                         max_bytes=2**32 - 1)


# ---- Story selections ----

@pytest.mark.parametrize("stories", [None, ["body"], ("body", "comments"), ["body", "body"], []])
def test_stories_list_or_tuple_of_names_is_accepted(blank_document, stories):
    if stories == []:
        with pytest.raises(qd.ExportError, match="stories must name at least one category"):
            blank_document.export_structured(revision_view="markup", stories=stories)
        with pytest.raises(qd.ExportError):
            blank_document.list_content_controls(stories=stories)
    else:
        assert blank_document.export_structured(revision_view="markup", stories=stories)["schemaVersion"] == 1
        assert blank_document.list_content_controls(stories=stories)["controls"] == []


STORIES_REFUSED = [
    ("a str", "body", TypeError, "a str cannot be taken as a list of story names"),
    ("not a sequence", 3, TypeError, "'int' object is not an instance of 'Sequence'"),
    ("a set", {"body"}, TypeError, "'set' object is not an instance of 'Sequence'"),
    ("an item not a str", ["body", 1], TypeError, "'int' object is not an instance of 'str'"),
]


@pytest.mark.parametrize("case,stories,kind,message", STORIES_REFUSED,
                         ids=[c[0] for c in STORIES_REFUSED])
def test_stories_refused(blank_document, case, stories, kind, message):
    error = raised(lambda: blank_document.export_markdown(revision_view="markup",
                                                          stories=stories))
    assert type(error) is kind
    assert str(error) == message
    assert error.__notes__ == ["while processing 'stories'"]


# ---- Checks the binding makes on the converted values ----

VALUE_CASES = [
    ("revision view in capitals", lambda d: d.export_structured(revision_view="Accepted"),
     ValueError, 'revision_view must be accepted, original, or markup, not "Accepted"'),
    ("unknown story", lambda d: d.export_structured(revision_view="markup",
                                                    stories=["body", "Body", "x"]),
     ValueError, 'stories may name body, headers, footers, footnotes, endnotes, or comments, '
                 'not "Body"'),
    ("scope outside the four", lambda d: d.register_image("r", b"", scope="Page"), ValueError,
     'scope must be body, header_footer, footnotes, or endnotes, not "page"'),
    ("scope with a quote", lambda d: d.register_image("r", b"", scope='a"\t'), ValueError,
     'scope must be body, header_footer, footnotes, or endnotes, not "a\\"\\t"'),
    ("header_footer without part",
     lambda d: d.register_image("r", b"", scope="header_footer"), ValueError,
     "the header_footer scope needs the part's relationship id"),
    ("paragraph by bool", lambda d: d.paragraph(True), TypeError,
     "paragraph must be an ID (str) or an index (int), not bool"),
    ("subscript by bool", lambda d: d[False], TypeError,
     "paragraph must be an ID (str) or an index (int), not bool"),
    ("paragraph by float", lambda d: d.paragraph(1.0), TypeError,
     "paragraph must be an ID (str) or an index (int)"),
    ("paragraph by None", lambda d: d.paragraph(None), TypeError,
     "paragraph must be an ID (str) or an index (int)"),
    ("paragraph by lone surrogate", lambda d: d.paragraph("\udc80"), TypeError,
     "paragraph must be an ID (str) or an index (int)"),
    ("deleting author", lambda d: delattr(d, "author"), AttributeError,
     "property has no deleter"),
    ("origin not a str", lambda d: setattr(d, "origin", None), TypeError,
     "'None' is not an instance of 'str'"),
    ("text is read only", lambda d: setattr(d, "text", "x"), AttributeError, None),
]


@pytest.mark.parametrize("case,call,kind,message", VALUE_CASES, ids=[c[0] for c in VALUE_CASES])
def test_value_checks(blank_document, case, call, kind, message):
    error = raised(lambda: call(blank_document))
    assert type(error) is kind
    if message is not None:
        assert str(error) == message


def test_accepted_registrations_reach_the_engine(blank_document):
    assert blank_document.register_image("r", b"", scope="Header_Footer", part="") is None
    error = raised(lambda: blank_document.register_image("", b"", scope="FOOTNOTES"))
    assert (type(error), str(error)) == (ValueError, "image relationship id is empty")


@pytest.mark.parametrize("call", [
    lambda d: d.layout('{"measured": []}'),
])
def test_accepted_calls_reach_the_engine(blank_document, call):
    assert isinstance(call(blank_document), qd.Layout)


def test_a_str_query_reaches_the_query_reader_as_json(blank_document):
    with pytest.raises(ValueError, match="^invalid query: invalid type: string"):
        blank_document.find_content_controls("a str is written as JSON")


def test_json_dumps_errors_pass_through_unchanged(blank_document):
    for call in (lambda: blank_document.layout({"measured": [b"x"]}),
                 lambda: blank_document.find_content_controls({"kind": b"x"}),
                 lambda: qd.render_docx_markdown({"x": object()})):
        error = raised(call)
        assert type(error) is TypeError
        assert "not JSON serializable" in str(error)
        assert not getattr(error, "__notes__", None)


def test_setter_converts_before_anything_else(blank_document):
    error = raised(lambda: setattr(blank_document, "author", 1))
    assert error.__notes__ == ["while processing 'author'"]


def test_accepted_save_arguments_save(blank_document, tmp_path):
    assert blank_document.save(now="2026-01-01T00:00:00.000Z", update_modified_date=True,
                               modified_by="")
    blank_document.save_path(pathlib.Path(tmp_path / "out.docx"))
    assert (tmp_path / "out.docx").exists()


# ---- Parse limits ----

@pytest.mark.parametrize("kwargs", [{}, {"limits": None}, {"limits": {}}])
def test_default_limits_reach_the_opening(kwargs):
    with pytest.raises(REFUSED):
        qd.Document.open(b"", **kwargs)


@pytest.mark.parametrize("value", [0, True, False, 2**64 - 1, 7])
def test_any_u64_limit_is_accepted(value):
    with pytest.raises(REFUSED):
        qd.Document.open(b"", limits={"max_xml_depth": value})


class _Index:
    def __index__(self):
        return 3


DEFAULT_LIMITS = {
    "max_xml_bytes": 134217728, "max_xml_events": 4000000, "max_xml_text_bytes": 134217728,
    "max_xml_depth": 256, "max_attributes_per_element": 1024, "max_attribute_bytes": 4194304,
    "max_relationships": 250000, "max_leaf_values": 1000000, "max_blocks": 500000,
    "max_paragraphs": 500000, "max_tables": 100000, "max_table_rows": 500000,
    "max_table_cells": 2000000, "max_notes": 100000, "max_comments": 100000,
    "max_nesting_depth": 64,
}


@pytest.mark.parametrize("given,changed", [
    (None, {}),
    ({}, {}),
    ({"max_xml_depth": True}, {"max_xml_depth": 1}),
    ({"max_xml_depth": False, "max_comments": 2**64 - 1},
     {"max_xml_depth": 0, "max_comments": 2**64 - 1}),
    ({"max_notes": _Index()}, {"max_notes": 3}),
])
def test_limits_read_into_the_record(read_limits, given, changed):
    assert read_limits(given) == {**DEFAULT_LIMITS, **changed}
    assert list(read_limits(given)) == list(DEFAULT_LIMITS)


def test_every_limit_key_is_known():
    keys = ["max_xml_bytes", "max_xml_events", "max_xml_text_bytes", "max_xml_depth",
            "max_attributes_per_element", "max_attribute_bytes", "max_relationships",
            "max_leaf_values", "max_blocks", "max_paragraphs", "max_tables", "max_table_rows",
            "max_table_cells", "max_notes", "max_comments", "max_nesting_depth"]
    with pytest.raises(REFUSED):
        qd.Document.open(b"", limits={k: 1 for k in keys})


LIMITS_REFUSED = [
    ("non-string key", {1: 5}, TypeError, "parse limit names must be strings"),
    ("lone surrogate key", {"\ud800": 5}, TypeError, "parse limit names must be strings"),
    ("unknown key", {"bogus": 1}, ValueError, "unknown parse limit bogus"),
    ("key without prefix", {"xml_bytes": 1}, ValueError, "unknown parse limit xml_bytes"),
    ("key in capitals", {"MAX_XML_BYTES": 1}, ValueError, "unknown parse limit MAX_XML_BYTES"),
    ("bad value before unknown key", {"bogus": "x"}, TypeError, None),
    ("float value", {"max_xml_depth": 1.0}, TypeError, None),
    ("negative", {"max_xml_depth": -1}, OverflowError, None),
    ("above 64 bits", {"max_xml_depth": 2**64}, OverflowError, None),
    ("first bad item decides", {"max_blocks": 1, "bogus": 1, 2: 3}, ValueError,
     "unknown parse limit bogus"),
    ("first bad item decides, other order", {2: 3, "bogus": 1}, TypeError,
     "parse limit names must be strings"),
]


@pytest.mark.parametrize("case,limits,kind,message", LIMITS_REFUSED,
                         ids=[c[0] for c in LIMITS_REFUSED])
def test_limits_refused(case, limits, kind, message):
    error = raised(lambda: qd.Document.open(b"", limits=limits))
    assert type(error) is kind
    if message is not None:
        assert str(error) == message
    assert not getattr(error, "__notes__", None)


def test_index_objects_and_dict_subclasses_are_read():
    class Limits(dict):
        pass

    with pytest.raises(REFUSED):
        qd.Document.open(b"", limits=Limits(max_xml_depth=_Index()))


# ---- open_path ----

def test_open_path_missing_file(tmp_path):
    path = str(tmp_path / "missing.docx")
    error = raised(lambda: qd.Document.open_path(path))
    assert type(error) is FileNotFoundError
    assert error.errno == 2
    assert error.strerror == "No such file or directory (os error 2)"
    assert error.filename == path


def test_open_path_directory(tmp_path):
    error = raised(lambda: qd.Document.open_path(tmp_path))
    assert type(error) is IsADirectoryError
    assert error.errno == 21
    assert error.strerror == "Is a directory (os error 21)"
    assert error.filename == str(tmp_path)


def test_open_path_nul_in_path():
    error = raised(lambda: qd.Document.open_path("a\0b.docx"))
    assert type(error) is OSError
    assert error.errno is None
    assert error.strerror == "file name contained an unexpected NUL byte"
    assert error.filename == "a\0b.docx"


def test_open_path_file_error_wins_over_bad_limits(tmp_path):
    with pytest.raises(FileNotFoundError):
        qd.Document.open_path(tmp_path / "missing.docx", limits={"bogus": 1})
    with pytest.raises(ValueError, match="unknown parse limit bogus"):
        qd.Document.open(b"anything", limits={"bogus": 1})


def test_open_path_reads_then_checks_limits(tmp_path):
    path = tmp_path / "any.docx"
    path.write_bytes(b"PK")
    with pytest.raises(ValueError, match="unknown parse limit bogus"):
        qd.Document.open_path(path, limits={"bogus": 1})
    with pytest.raises(REFUSED):
        qd.Document.open_path(os.fspath(path))


@pytest.mark.parametrize("path,message", [
    (b"any.docx", "'bytes' object is not an instance of 'str'"),
    (3, None),
])
def test_open_path_refuses_non_str_paths(path, message):
    error = raised(lambda: qd.Document.open_path(path))
    assert type(error) is TypeError
    if message:
        assert str(error) == message
    assert error.__notes__ == ["while processing 'path'"]


def test_open_path_limits_type_is_checked_before_reading(tmp_path):
    error = raised(lambda: qd.Document.open_path(tmp_path / "missing", limits=1))
    assert type(error) is TypeError
    assert error.__notes__ == ["while processing 'limits'"]


def test_limits_changed_while_read_end_in_order():
    limits = {}

    class Clears:
        def __index__(self):
            limits.clear()
            return 1

    limits.update(max_xml_depth=Clears(), max_blocks=2, bogus=3)
    with pytest.raises((REFUSED, RuntimeError, ValueError)):
        qd.Document.open(b"", limits=limits)
