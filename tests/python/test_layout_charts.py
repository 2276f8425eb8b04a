"""Charts painted through Document.layout, each block holding its chart as the document model
writes it (charts written by openpyxl, read back through the development hook): every primitive
but the lines carries the chart's accessible label and its block, a chart never draws more than
its item budget, the display list reads back as itself, and a rendered page keeps the chart's ink
inside its box."""
import pytest
from openpyxl.chart import BarChart, LineChart, PieChart, ScatterChart
from openpyxl.xml.functions import tostring

import _quillmere_docx as qd
import chart_fixtures
from layout_envelopes import (
    chart,
    envelope,
    fragments_of,
    ink_box,
    of_kind,
    pages_of,
    register_default_family,
    rendered,
)

ITEM_BUDGET = 100_000

# name, chart, the name its label gives it
def bars():
    written = BarChart()
    written.type = "bar"
    return written


KINDS = [
    ("bar", bars, "bar chart"),
    ("line", LineChart, "line chart"),
    ("pie", PieChart, "pie chart"),
    ("scatter", ScatterChart, "scatter chart"),
]


def chart_part(name, make):
    written = make()
    written.title = f"Sales by {name}"
    written.legend.position = "b"
    for i, column in enumerate(["B", "C"]):
        written.series.append(chart_fixtures.series(f"{name} {i}", column, [1.5, 2.5, 3.0 + i],
                                                    xy=name == "scatter"))
    return tostring(written._write())


@pytest.fixture(scope="module")
def model_charts():
    """The charts as the model holds them, by kind."""
    hook = getattr(qd, "_chart_entries_for_tests", None)
    if hook is None:
        pytest.skip("module installed without test hooks (use `make install`)")
    package = chart_fixtures.chart_package([chart_part(name, make) for name, make, _ in KINDS])
    entries = dict(hook(qd.Document.open(package)))
    return {name: entries[f"word/charts/chart{n}.xml"] for n, (name, *_rest) in enumerate(KINDS, start=1)}


def laid_out(document, record, **members):
    return document.layout(envelope(chart(9, record, pmStart=4, pmEnd=5, **members)))


@pytest.mark.parametrize("name, label", [(name, label) for name, _, label in KINDS])
def test_every_primitive_but_the_lines_carries_the_chart(blank_document, model_charts, name, label):
    record = model_charts[name]
    assert record["legend"]["position"] == "bottom" and len(record["series"]) == 2
    groups = [{"id": "c", "sdtType": "richText"}]
    layout = laid_out(blank_document, record, sdtGroups=groups)
    listed = layout.display_list
    assert qd.DisplayList.from_json(listed.json).json == listed.json
    primitives = pages_of(layout)[0]["primitives"]
    kinds = {p["kind"] for p in primitives}
    assert "text" in kinds and kinds <= {"rect", "text", "line", "shape"}
    # The title and the legend are drawn: a pie's legend names its slices, the others their series.
    legend = chart_fixtures.CATEGORIES if name == "pie" else [f"{name} 0", f"{name} 1"]
    assert {f"Sales by {name}", *legend} <= {p["text"] for p in of_kind(primitives, "text")}
    expected = {"chart": {"label": f"Sales by {name}, {label}, 2 series, 3 categories"},
                "ariaLabel": f"Sales by {name}", "blockId": 9, "docStart": 4, "docEnd": 5, "sdt": {"depth": 1, "groupId": "c", "sdtType": "richText"}}
    for p in primitives:
        if p["kind"] == "line":
            assert not set(p) & set(expected), p
        else:
            assert {k: p.get(k) for k in expected} == expected, p


def test_a_chart_draws_no_more_than_its_item_budget(blank_document):
    record = {"chartType": "bar", "title": "Many", "series": [{"name": "s", "values": [1.0] * 120_000}]}
    layout = laid_out(blank_document, record)
    primitives = pages_of(layout)[0]["primitives"]
    assert len(primitives) == ITEM_BUDGET
    assert primitives[0]["chart"] == {"label": "Many, bar chart, 1 series, 120000 categories"}
    assert qd.DisplayList.from_json(layout.display_list.json).json == layout.display_list.json


def test_render_png_keeps_the_chart_s_ink_in_its_box(blank_document, model_charts):
    register_default_family(blank_document, bold=True)
    for name, *_rest in KINDS:
        layout = laid_out(blank_document, model_charts[name])
        fragment = fragments_of(layout)[0]
        box = (fragment["x"], fragment["y"], fragment["x"] + fragment["width"], fragment["y"] + fragment["height"])
        image = rendered(blank_document, layout.display_list)
        inked = ink_box(image)
        assert inked is not None, name
        inside = box[0] <= inked[0] and box[1] <= inked[1] and inked[2] <= box[2] and inked[3] <= box[3]
        assert inside, (name, inked, box)
