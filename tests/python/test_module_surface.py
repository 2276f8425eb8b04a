"""What a fresh import of the module holds: names, classes, exceptions, signatures."""
import inspect

import pytest

import _quillmere_docx as qd

ALL = [
    "__version__",
    "Document", "Paragraph", "TextRun", "Table", "TableRow", "TableCell", "Section",
    "HeaderFooter", "Structure", "Edit", "Layout", "DisplayList", "Png",
    "DocxError", "ParseError", "EditError", "UnsupportedEditError", "LayoutError",
    "RenderError", "ExportError",
    "render_docx_markdown", "MAX_PIXMAP_DIM", "MAX_PIXMAP_PIXELS",
]


def test_star_import_gives_exactly_the_24_names_in_order():
    assert qd.__all__ == ALL
    namespace = {}
    exec("from _quillmere_docx import *", namespace)
    assert [n for n in namespace if n != "__builtins__"] == ALL


def test_constants():
    assert qd.__version__ == "0.2.0"
    assert qd.MAX_PIXMAP_DIM == 16384
    assert qd.MAX_PIXMAP_PIXELS == 4096 * 4096


CLASS_DOCS = {
    "Document": None,
    "Paragraph": None,
    "TextRun": "One styled run of text inside a paragraph.",
    "Table": None,
    "TableRow": None,
    "TableCell": None,
    "Section": "One section's page setup and content. Lengths are twips: 1440 to the inch.",
    "HeaderFooter": None,
    "Structure": "How much of each kind the document holds.",
    "Edit": "What an edit touched. Offsets are UTF-16 code units inside the paragraph.",
    "Layout": "A paginated document: the page boxes plus the display list that paints them.",
    "DisplayList": "A paginated document as the renderer's drawing contract.",
    "Png": "One rasterized page. `skipped_images` counts the image references the\n"
           "backend could not resolve and left undrawn.",
}


@pytest.mark.parametrize("name,doc", CLASS_DOCS.items())
def test_class_facts(name, doc):
    cls = getattr(qd, name)
    assert cls.__module__ == "quillmere_docx"
    assert cls.__name__ == name
    assert cls.__qualname__ == name
    assert cls.__bases__ == (object,)
    assert cls.__doc__ == doc
    with pytest.raises(TypeError) as refused:
        cls()
    assert str(refused.value) == f"cannot create 'quillmere_docx.{name}' instances"
    with pytest.raises(TypeError):
        type("Sub", (cls,), {})
    with pytest.raises(TypeError):
        object.__new__(cls)
    assert "__dict__" not in dir(cls)
    assert "__weakref__" not in dir(cls)
    assert cls.__flags__ & (1 << 14) == 0  # not tracked by the garbage collector


def test_the_type_objects_are_shared_by_every_import():
    import importlib.util
    import sys

    spec = importlib.util.find_spec("_quillmere_docx")
    again = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(again)
    assert again is not sys.modules["_quillmere_docx"]
    assert again.Document is qd.Document
    assert again.ParseError is qd.ParseError
    assert again.__all__ == ALL


MEMBERS = {
    "Document": {
        "static": ["open", "open_path"],
        "methods": ["structure", "paragraphs", "tables", "sections", "headers", "footers",
                    "paragraph", "replace_text", "save", "save_path", "export_structured",
                    "export_markdown", "list_content_controls", "find_content_controls",
                    "layout", "render_png", "register_font", "register_image"],
        "properties": ["author", "origin", "timestamp", "paragraph_ids", "warnings",
                       "template_variables", "text"],
        "special": ["__len__", "__getitem__", "__repr__"],
    },
    "Paragraph": {"properties": ["id", "style", "alignment", "runs", "text"]},
    "TextRun": {"properties": ["text", "bold", "italic", "underline", "strike", "font_size",
                               "font_family", "color", "style_id"]},
    "Table": {"properties": ["rows", "column_widths", "text"], "special": ["__len__"]},
    "TableRow": {"properties": ["cells", "text"], "special": ["__len__"]},
    "TableCell": {"properties": ["paragraphs", "tables", "text"]},
    "Section": {"properties": ["id", "page_width", "page_height", "orientation", "margin_top",
                               "margin_bottom", "margin_left", "margin_right", "paragraphs",
                               "text"]},
    "HeaderFooter": {"properties": ["rel_id", "kind", "paragraphs", "text"]},
    "Structure": {"properties": ["body_paragraphs", "body_tables", "sections", "headers",
                                 "footers", "footnotes", "endnotes"]},
    "Edit": {"properties": ["para_id", "story", "start", "end", "new_para_ids",
                            "revision_ids"]},
    "Layout": {"properties": ["pages", "display_list", "json"], "methods": ["to_dict", "write"],
               "special": ["__len__"]},
    "DisplayList": {"static": ["from_json"], "properties": ["contract_version", "json",
                                                            "primitives"],
                    "methods": ["to_dict", "write"], "special": ["__len__"]},
    "Png": {"properties": ["skipped_images", "bytes"], "methods": ["write"],
            "special": ["__len__"]},
}


@pytest.mark.parametrize("name,members", MEMBERS.items())
def test_members_have_their_kinds(name, members):
    cls = getattr(qd, name)
    for m in members.get("static", []):
        assert isinstance(inspect.getattr_static(cls, m), staticmethod), m
    for m in members.get("methods", []):
        assert type(inspect.getattr_static(cls, m)).__name__ == "method_descriptor", m
    for m in members.get("properties", []):
        assert type(inspect.getattr_static(cls, m)).__name__ == "getset_descriptor", m
    for m in members.get("special", []) + ["__repr__"]:
        assert m in cls.__dict__, m
    if "__len__" not in members.get("special", []):
        assert "__len__" not in cls.__dict__


SIGNATURES = [
    (qd.Document.open, "(data, *, limits=None)"),
    (qd.Document.open_path, "(path, *, limits=None)"),
    (qd.Document.structure, "(self, /)"),
    (qd.Document.paragraph, "(self, /, paragraph)"),
    (qd.Document.replace_text, "(self, /, para_id, text)"),
    (qd.Document.save, "(self, /, *, now=None, update_modified_date=False, modified_by=None)"),
    (qd.Document.save_path,
     "(self, /, path, *, now=None, update_modified_date=False, modified_by=None)"),
    (qd.Document.export_markdown, "(self, /, *, revision_view, stories=None, "
     "include_formatting=True, max_blocks=10000, max_bytes=8388608)"),
    (qd.Document.list_content_controls,
     "(self, /, *, stories=None, max_controls=10000, max_bytes=8388608)"),
    (qd.Document.find_content_controls,
     "(self, /, query, *, stories=None, max_controls=10000, max_bytes=8388608)"),
    (qd.Document.layout, "(self, /, input)"),
    (qd.Document.render_png, "(self, /, display_list, page=0)"),
    (qd.Document.register_font, "(self, /, family, data, *, bold=False, italic=False)"),
    (qd.Document.register_image, "(self, /, rel_id, data, *, scope='body', part=None)"),
    (qd.DisplayList.from_json, "(text)"),
    (qd.DisplayList.to_dict, "(self, /)"),
    (qd.Layout.write, "(self, /, path)"),
    (qd.Png.write, "(self, /, path)"),
    (qd.render_docx_markdown, "(content, *, max_bytes=8388608)"),
]


@pytest.mark.parametrize("function,signature", SIGNATURES,
                         ids=[f.__qualname__ for f, _ in SIGNATURES])
def test_text_signatures(function, signature):
    assert str(inspect.signature(function)) == signature


def test_export_structured_keyword_only_parameters():
    params = inspect.signature(qd.Document.export_structured).parameters
    keyword_only = {n: p.default for n, p in params.items() if p.kind is p.KEYWORD_ONLY}
    assert keyword_only == {
        "revision_view": inspect.Parameter.empty,
        "stories": None,
        "include_formatting": True,
        "max_blocks": 10000,
        "max_bytes": 8388608,
    }
    assert list(keyword_only) == ["revision_view", "stories", "include_formatting",
                                  "max_blocks", "max_bytes"]


DOCSTRINGS = [
    (qd.Document.paragraphs,
     "Every paragraph in the body, table cells and content controls included."),
    (qd.Document.render_png, "Rasterize one display-list page to deterministic PNG bytes."),
    (qd.Document.layout, 'Paginate a `{"measured": [...], "options": {...}}` envelope.\n\n'
     "The engine paginates blocks that were already measured; it does not\n"
     "measure them, so the envelope carries the metrics."),
    (qd.DisplayList.from_json,
     "Adopt a display list produced elsewhere, so it can be rasterized here."),
    (qd.render_docx_markdown,
     "Render structured content (an `export_structured` dict) as Markdown."),
    (qd.Document.author, "Stamped on every edit this document makes."),
    (qd.Document.warnings, "What the parser could not represent. Parsing still succeeded."),
    (qd.Document.template_variables, "`{{name}}` placeholders the parser found in body text."),
    (qd.Document.text, None),
    (qd.Layout.json, None),
]


@pytest.mark.parametrize("member,doc", DOCSTRINGS)
def test_docstrings(member, doc):
    assert member.__doc__ == doc


def test_render_docx_markdown_is_a_function_of_this_module():
    assert qd.render_docx_markdown.__module__ == "_quillmere_docx"
    assert qd.render_docx_markdown.__name__ == "render_docx_markdown"
    assert qd.render_docx_markdown.__self__ is qd


EXCEPTIONS = [
    ("DocxError", Exception, "Base class for every error raised by the engine."),
    ("ParseError", "DocxError", "The document could not be read."),
    ("EditError", "DocxError", "The engine rejected an edit."),
    ("UnsupportedEditError", "EditError", "The engine cannot rewrite this paragraph yet."),
    ("LayoutError", "DocxError", "Pagination or display-list construction failed."),
    ("RenderError", "DocxError", "Rasterization failed or exceeded a resource limit."),
    ("ExportError", "DocxError",
     "The engine refused a structured export's or a content-control listing's options."),
]


@pytest.mark.parametrize("name,base,doc", EXCEPTIONS)
def test_exception_classes(name, base, doc):
    cls = getattr(qd, name)
    base_cls = getattr(qd, base) if isinstance(base, str) else base
    assert cls.__bases__ == (base_cls,)
    assert cls.__module__ == "_quillmere_docx"
    assert cls.__qualname__ == name
    assert cls.__doc__ == doc
    error = cls("message")
    assert str(error) == "message"
    assert isinstance(error, Exception)


def test_unsupported_edit_error_is_an_edit_error_is_a_docx_error():
    assert issubclass(qd.UnsupportedEditError, qd.EditError)
    assert issubclass(qd.EditError, qd.DocxError)
    assert issubclass(qd.DocxError, Exception)
