"""Charts written by openpyxl into a python-docx package: series with cached numbers and category
texts, and a package holding chart parts, the first placed inline as Word places one."""
import io
import re
import zipfile

import docx
from openpyxl.chart import Series
from openpyxl.chart.data_source import AxDataSource, NumData, NumVal, StrData, StrRef, StrVal

CATEGORIES = ["Q1", "Q2", "Q3"]
CHART_URI = "http://schemas.openxmlformats.org/drawingml/2006/chart"
CHART_REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart"
CHART_TYPE = "application/vnd.openxmlformats-officedocument.drawingml.chart+xml"


def number_cache(values):
    points = [NumVal(idx=i, v=v) for i, v in enumerate(values) if v is not None]
    return NumData(pt=points, ptCount=len(values), formatCode="General")


def text_categories(texts):
    cache = StrData(pt=[StrVal(idx=i, v=t) for i, t in enumerate(texts)], ptCount=len(texts))
    return AxDataSource(strRef=StrRef(f="Sheet1!$A$2:$A$4", strCache=cache))


def series(title, column, values, xy=False, bubble=False):
    """A series over column `column` whose cache holds `values` (None: a point left out), against
    the categories or, for `xy`, the x values 10, 20 and 30."""
    s = Series(
        f"Sheet1!${column}$2:${column}$4",
        xvalues="Sheet1!$A$2:$A$4" if xy else None,
        zvalues="Sheet1!$D$2:$D$4" if bubble else None,
        title=title,
    )
    if xy:
        s.xVal.numRef.numCache = number_cache([10, 20, 30])
        s.yVal.numRef.numCache = number_cache(values)
        if bubble:
            s.bubbleSize.numRef.numCache = number_cache([4, 5, 6])
    else:
        s.val.numRef.numCache = number_cache(values)
        s.cat = text_categories(CATEGORIES)
    return s


def chart_package(chart_parts):
    """A package of two paragraphs and the chart parts (XML bytes) as word/charts/chart{n}.xml,
    the first chart placed in the first paragraph."""
    document = docx.Document()
    document.add_paragraph("Charts follow.")
    document.add_paragraph("The end.")
    buf = io.BytesIO()
    document.save(buf)
    source = zipfile.ZipFile(io.BytesIO(buf.getvalue()))
    numbers = range(1, len(chart_parts) + 1)
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for item in source.infolist():
            data = source.read(item.filename)
            if item.filename == "[Content_Types].xml":
                overrides = "".join(
                    f'<Override PartName="/word/charts/chart{n}.xml" ContentType="{CHART_TYPE}"/>' for n in numbers
                )
                data = data.replace(b"</Types>", overrides.encode() + b"</Types>")
            elif item.filename == "word/_rels/document.xml.rels":
                rels = "".join(
                    f'<Relationship Id="rIdChart{n}" Type="{CHART_REL}" Target="charts/chart{n}.xml"/>'
                    for n in numbers
                )
                data = data.replace(b"</Relationships>", rels.encode() + b"</Relationships>")
            elif item.filename == "word/document.xml":
                data = re.sub(rb"(<w:p>|<w:p [^>]*>)(.*?Charts follow)", rb"\1" + placed_chart() + rb"\2", data,
                              count=1)
            z.writestr(item, data)
        for n, part in zip(numbers, chart_parts):
            z.writestr(f"word/charts/chart{n}.xml", part)
    return out.getvalue()


def placed_chart():
    """A run placing the first chart inline, as Word writes one."""
    return (
        '<w:r><w:drawing><wp:inline xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" '
        'distT="0" distB="0" distL="0" distR="0"><wp:extent cx="5486400" cy="3200400"/>'
        '<wp:docPr id="1" name="Chart 1"/>'
        '<a:graphic xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">'
        f'<a:graphicData uri="{CHART_URI}"><c:chart xmlns:c="{CHART_URI}" '
        'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" r:id="rIdChart1"/>'
        "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>"
    ).encode()
