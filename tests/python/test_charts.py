"""Charts written by openpyxl, zipped with python-docx output: the package opens, and the chart
entries of the opened model (read through the development hook) hold what the charts say."""
import math

import pytest
from openpyxl.chart import (
    AreaChart,
    BarChart,
    BubbleChart,
    DoughnutChart,
    LineChart,
    PieChart,
    RadarChart,
    ScatterChart,
    StockChart,
)
from openpyxl.chart.surface_chart import SurfaceChart3D
from openpyxl.xml.functions import tostring

import _quillmere_docx as qd
import chart_fixtures
from chart_fixtures import CATEGORIES, series

VALUES = [1.5, None, 3.0]  # None: a point the cache leaves out
PALETTE = ["#4472C4", "#ED7D31", "#A5A5A5"]


def bar(direction):
    chart = BarChart()
    chart.type = direction
    return chart


# name, chart, its chartType, its plot group's kind, the axis types it lists
KINDS = [
    ("bar", lambda: bar("bar"), "bar", "bar", ["category", "value"]),
    ("column", lambda: bar("col"), "column", "column", ["category", "value"]),
    ("line", LineChart, "line", "line", ["category", "value"]),
    ("pie", PieChart, "pie", "pie", None),
    ("doughnut", DoughnutChart, "doughnut", "doughnut", None),
    ("area", AreaChart, "line", "area", ["category", "value"]),
    ("scatter", ScatterChart, "line", "scatter", ["value", "value"]),
    ("bubble", BubbleChart, "line", "bubble", ["value", "value"]),
    ("radar", RadarChart, "line", "radar", ["category", "value"]),
    ("stock", StockChart, "line", "stock", ["category", "value"]),
    ("surface", SurfaceChart3D, "line", "surface", ["category", "value", "series"]),
]


def chart_xml(name, make):
    chart = make()
    chart.title = f"{name} chart"
    xy = name in ("scatter", "bubble")
    columns = ["B", "C", "D"] if name == "stock" else ["B", "C"]
    for i, column in enumerate(columns):
        chart.series.append(series(f"{name} {i}", column, VALUES, xy=xy, bubble=name == "bubble"))
    if hasattr(chart, "x_axis") and name not in ("pie", "doughnut"):
        chart.x_axis.title = "Quarter"
    return tostring(chart._write())


def chart_package():
    return chart_fixtures.chart_package([chart_xml(name, make) for name, make, *_rest in KINDS])


@pytest.fixture(scope="module")
def opened():
    hook = getattr(qd, "_chart_entries_for_tests", None)
    if hook is None:
        pytest.skip("module installed without test hooks (use `make install`)")
    document = qd.Document.open(chart_package())
    return document, dict(hook(document))


def test_a_package_with_charts_opens_with_every_chart_under_two_keys(opened):
    document, charts = opened
    assert [p.text for p in document.paragraphs()] == ["Charts follow.", "The end."]
    expected = []
    for n in range(1, len(KINDS) + 1):
        expected += [f"word/charts/chart{n}.xml", f"charts/chart{n}.xml"]
    assert list(charts) == expected
    for n in range(1, len(KINDS) + 1):
        chart = charts[f"word/charts/chart{n}.xml"]
        assert chart == charts[f"charts/chart{n}.xml"]
        assert chart["type"] == "chart" and chart["path"] == f"word/charts/chart{n}.xml"
        assert chart.get("rId") is None


def same_numbers(got, expected):
    return len(got) == len(expected) and all(
        (g is None and (e is None or math.isnan(e))) or g == e for g, e in zip(got, expected)
    )


@pytest.mark.parametrize("n, kind", [(n, k) for n, k in enumerate(KINDS, start=1)], ids=[k[0] for k in KINDS])
def test_each_chart_holds_its_kind_title_series_and_axes(opened, n, kind):
    name, _make, chart_type, group_kind, axis_types = kind
    chart = opened[1][f"word/charts/chart{n}.xml"]
    assert chart["chartType"] == chart_type
    assert [g["chartType"] for g in chart["plotGroups"]] == [group_kind]
    assert chart["title"] == f"{name} chart"
    names = [s["name"] for s in chart["series"]]
    assert names == [f"{name} {i}" for i in range(len(names))] and len(names) >= 2
    assert [s["color"] for s in chart["series"]] == PALETTE[: len(names)]
    for s in chart["series"]:
        assert same_numbers(s["values"], VALUES), s
        assert s["categories"] == (["10", "20", "30"] if name in ("scatter", "bubble") else CATEGORIES)
    full = chart["plotGroups"][0]["series"][0]
    assert full["valueFormula"].endswith("$B$2:$B$4")
    if name in ("scatter", "bubble"):
        assert full["xValues"] == [10, 20, 30]
    if name == "bubble":
        assert full["bubbleSizes"] == [4, 5, 6]
    if name in ("pie", "doughnut"):
        # Colours vary by point: one point per value present, none for the gap.
        assert [(p["index"], p["color"]) for p in full["points"]] == [(0, PALETTE[0]), (2, PALETTE[2])]
    if axis_types is None:
        assert chart.get("axisList") is None and chart.get("axes") is None
        return
    assert [a["axisType"] for a in chart["axisList"]] == axis_types
    if axis_types[0] == "category":
        category = chart["axes"]["category"]
        assert category["labels"] == CATEGORIES
        assert category["title"] == "Quarter"
    assert chart["axes"]["value"]["axisType"] == "value"
