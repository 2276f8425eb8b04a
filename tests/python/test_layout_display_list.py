"""Layout.display_list: the display list Document.layout builds from its pages, handed out as a
new DisplayList at every access; its pages, sizes, bounds and column lines; the same envelope gives
the same list on any Document whatever fonts it was given; its text reads back as itself; and the
lines between columns land where render_png draws them."""
import io
import json

import pytest
from PIL import Image

import _quillmere_docx as qd
import font_fixtures
from conftest import MINIMAL_DOCUMENT, package
from layout_envelopes import LINE, envelope, inked, pages_of, paragraph, register_default_family, rendered

CONTENT = {"x": 96, "y": 96, "width": 624, "height": 864}


def image_block(block_id="i", src="rIdPic", width=100, height=50):
    return {"block": {"kind": "image", "id": block_id, "src": src, "width": width, "height": height},
            "measure": {"kind": "image", "width": width, "height": height}}


def anchored_run(src, wrap, relative_height, **more):
    return {"kind": "image", "src": src, "width": 40, "height": 30, "wrapType": wrap,
            "anchor": {"isAnchored": True},
            "position": {"relativeHeight": relative_height, "horizontal": {"relativeTo": "page", "posOffset": 0},
                         "vertical": {"relativeTo": "page", "posOffset": 0}}, **more}


def two_columns(*entries):
    return envelope(*entries, columns={"count": 2, "gap": 48, "separator": True})


def lines_of(page):
    return [p for p in page["primitives"] if p["kind"] == "line"]


def images_of(page):
    return [p for p in page["primitives"] if p["kind"] == "image"]


def test_every_access_is_a_new_copy_that_agrees_with_the_layout(blank_document):
    layout = blank_document.layout(two_columns(paragraph("p", lines=100)))
    first, second = layout.display_list, layout.display_list
    assert type(first) is qd.DisplayList and first is not second
    assert first.json == second.json and first.to_dict() == second.to_dict()
    assert len(first) == layout.pages == len(layout.to_dict()["pages"]) == 2
    as_dict = first.to_dict()
    assert first.primitives == sum(len(page["primitives"]) for page in as_dict["pages"])
    assert first.contract_version is None and "contractVersion" not in as_dict


def test_pages_sizes_and_bounds(blank_document):
    pages = pages_of(blank_document.layout(envelope(paragraph("p", lines=60))))
    assert [page["pageIndex"] for page in pages] == [0, 1]
    for page in pages:
        assert (page["width"], page["height"]) == (816, 1056)
        assert page["contentBounds"] == CONTENT and page["columnBounds"] == [CONTENT]
        assert lines_of(page) == []
    narrow = pages_of(blank_document.layout(envelope(pageSize={"w": 500.5, "h": 700}, margins={
        "top": 50, "right": 20.25, "bottom": 50, "left": 30})))[0]
    assert (narrow["width"], narrow["height"]) == (500.5, 700)
    assert narrow["contentBounds"] == {"x": 30, "y": 50, "width": 450.25, "height": 600}


def test_two_columns_with_a_separator(blank_document):
    page = pages_of(blank_document.layout(two_columns(paragraph("p"))))[0]
    assert page["columnBounds"] == [{"x": 96, "y": 96, "width": 288, "height": 864},
                                    {"x": 432, "y": 96, "width": 288, "height": 864}]
    assert lines_of(page) == [{"kind": "line", "x1": 408, "y1": 96, "x2": 408, "y2": 960, "strokeWidth": 0.5,
                               "color": "#000000"}]


def test_a_huge_column_count_buys_44_lines_a_page(blank_document):
    layout = blank_document.layout(envelope(paragraph("p", lines=3),
                                            columns={"count": 10**12, "gap": 0, "separator": True}))
    for page in pages_of(layout):
        assert len(lines_of(page)) == 44 and len(page["columnBounds"]) == 45


def test_same_envelope_same_list_on_any_document_whatever_fonts_it_has(blank_document):
    text = json.dumps(two_columns(paragraph("p", lines=70), image_block()))
    other = qd.Document.open(package([("word/document.xml", MINIMAL_DOCUMENT)]))
    before = blank_document.layout(text)
    blank_document.register_font("Serif", font_fixtures.face_a())
    after, elsewhere = blank_document.layout(text), other.layout(text)
    for layout in (after, elsewhere):
        assert layout.json == before.json and layout.display_list.json == before.display_list.json


@pytest.mark.parametrize("entries, options", [
    ([], {}),
    ([paragraph("p", lines=100), image_block(), paragraph(7)], {"columns": {"count": 3, "gap": 12.5,
                                                                           "separator": True}}),
    ([paragraph("p", runs=[anchored_run("a", "behind", 3), anchored_run("b", "square", 1)])], {}),
])
def test_the_text_reads_back_as_itself(blank_document, entries, options):
    listed = blank_document.layout(envelope(*entries, **options)).display_list
    assert qd.DisplayList.from_json(listed.json).json == listed.json


def test_render_png_draws_the_separator_along_its_line(blank_document):
    # The paragraph's text is painted too, with the default family's chain.
    register_default_family(blank_document)
    listed = blank_document.layout(two_columns(paragraph("p"))).display_list
    image = rendered(blank_document, listed)
    # Half a pixel wide on x 408: a quarter of each of the two pixels beside it, grey.
    for y in (96, 300, 700, 959):
        assert [inked(image.getpixel((x, y))) for x in range(405, 411)] == [False, False, True, True, False, False]
    assert not inked(image.getpixel((408, 95))) and not inked(image.getpixel((408, 960)))


def test_an_image_block_is_painted_into_its_box(blank_document):
    page = pages_of(blank_document.layout(envelope(image_block())))[0]
    assert [(p["relId"], p["x"], p["y"], p["w"], p["h"]) for p in images_of(page)] == [("rIdPic", 96, 96, 100, 50)]


def test_render_png_shows_the_registered_picture_in_its_box(blank_document):
    red = io.BytesIO()
    Image.new("RGBA", (4, 4), (255, 0, 0, 255)).save(red, "PNG")
    blank_document.register_image("rIdPic", red.getvalue())
    listed = blank_document.layout(two_columns(image_block())).display_list
    image = rendered(blank_document, listed)
    assert image.getpixel((146, 121))[:3] == (255, 0, 0)


def test_anchored_runs_behind_then_in_front_in_their_order(blank_document):
    runs = [anchored_run("front", "square", 1), anchored_run("behind-high", "behind", 9),
            anchored_run("behind-low", "behind", 2), {"kind": "text", "text": "a"}]
    line = dict(LINE, tailRun=3)
    page = pages_of(blank_document.layout(envelope(paragraph("p", runs=runs, line=line))))[0]
    assert [p["relId"] for p in images_of(page)] == ["behind-low", "behind-high", "front"]


def test_a_split_paragraph_draws_its_anchored_picture_once_on_the_page_of_its_line(blank_document):
    runs = [{"kind": "text", "text": "a"}, anchored_run("pic", "behind", 1)]
    lines = [LINE] * 60 + [dict(LINE, headRun=1, tailRun=1)]
    block = {"kind": "paragraph", "id": "p", "runs": runs}
    entry = {"block": block, "measure": {"kind": "paragraph", "lines": lines, "totalHeight": 61 * 20}}
    pages = pages_of(blank_document.layout(envelope(entry)))
    assert len(pages) == 2
    assert [len(images_of(page)) for page in pages] == [0, 1]
