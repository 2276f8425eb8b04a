"""Layout inputs as a measuring caller writes them, shared by the benchmarks that read, paginate or
lay out such envelopes: typeset rows, whole envelopes of measured blocks of every kind, and one
table nested to a given depth. Every block's extent matches it (a table's extent has its rows and
cells, a cell's extent one extent per block of the cell), so pagination can run on what is made
here. Generation is seeded: the same arguments give the same text."""
import random

WORDS = ["layout", "input", "paragraph", "the", "of", "measured", "runs", "text", "résumé", "naïve",
         "blocks", "and", "a", "line", "width"]
FONTS = ["Calibri", "Times New Roman", "Arial"]
POSITION = {"horizontal": {"align": "center", "relativeTo": "margin"},
            "vertical": {"posOffset": 12.25, "relativeTo": "paragraph"}, "relativeHeight": 251658240}


def typeset_rows(count=250000, seed=3):
    """Typeset rows as a measuring caller writes them: every line with its run advances and bidi
    slices, one in eight cut into segments around a float, one in twenty with a float skip."""
    rng = random.Random(seed)

    def px():
        return rng.randrange(1, 40000) / 64

    rows, run, char = [], 0, 0
    for n in range(count):
        runs = rng.randint(1, 3)
        tail_char = rng.randrange(1, 120)
        row = {"headRun": run, "headChar": char, "tailRun": run + runs - 1, "tailChar": tail_char,
               "width": px(), "ascent": 12.5, "descent": 3.25, "lineHeight": 19.2}
        if n % 8 == 0:
            row["segments"] = [{"headRun": run, "headChar": char, "tailRun": run, "tailChar": 40,
                                "leftOffset": 0.0, "availableWidth": 180.0, "width": px()},
                               {"headRun": run, "headChar": 40, "tailRun": run + runs - 1, "tailChar": tail_char,
                                "leftOffset": 420.0, "availableWidth": 204.0, "width": px()}]
        if n % 20 == 0:
            row["floatSkipBefore"] = px()
        row["runAdvances"] = [{"runIndex": run + k, "startChar": 0, "endChar": rng.randrange(1, 90),
                               "advance": px(), "logicalOrder": k} for k in range(runs)]
        row["bidiSlices"] = [{"runIndex": run, "startChar": char, "endChar": tail_char, "advance": px(),
                              "bidiLevel": 1 if n % 50 == 0 else 0, "visualOrder": 0, "logicalOrder": 0}]
        rows.append(row)
        run, char = run + runs - 1, tail_char
    return rows


class _Maker:
    """Blocks and their extents, numbered and placed in one position space."""

    def __init__(self, seed, advances=True):
        self.rng = random.Random(seed)
        # Lines without run advances stand three levels less deep: a paragraph in the cell of a
        # table nested twenty deep still fits the text's nesting limit.
        self.advances = advances
        self.pm = 0
        self.count = 0

    def next_id(self, prefix):
        self.count += 1
        return "%s%d" % (prefix, self.count)

    def lines(self, runs, width):
        """One to three measured lines covering the runs; the lines of three paragraphs in ten carry
        their run advances, unless the maker leaves them out."""
        rng = self.rng
        count = rng.randint(1, 3)
        with_advances = rng.random() < 0.3
        rows = []
        per_line = max(1, len(runs) // count)
        for k in range(count):
            head = min(k * per_line, len(runs) - 1)
            tail = len(runs) - 1 if k == count - 1 else min(head + per_line - 1, len(runs) - 1)
            row = {"headRun": head, "headChar": 0, "tailRun": tail, "tailChar": len(runs[tail].get("text", " ")),
                   "width": rng.randrange(100, int(width) * 64) / 64, "ascent": 12.5, "descent": 3.25,
                   "lineHeight": 19.2}
            if self.advances and with_advances:
                row["runAdvances"] = [{"runIndex": r, "startChar": 0, "endChar": len(runs[r].get("text", " ")),
                                       "advance": rng.randrange(1, 8000) / 64, "logicalOrder": r - head}
                                      for r in range(head, tail + 1)]
            rows.append(row)
        return rows

    def paragraph(self, width=624.0, keep=True, runs=(2, 5)):
        rng = self.rng
        start = self.pm
        count = rng.randint(*runs)
        runs = []
        for _ in range(count):
            text = " ".join(rng.choice(WORDS) for _ in range(rng.randint(1, 8))) + " "
            run = {"kind": "text", "text": text, "pmStart": self.pm, "pmEnd": self.pm + len(text)}
            if rng.random() < 0.5:
                run["fontFamily"] = rng.choice(FONTS)
                run["fontSize"] = rng.choice([10, 11, 12, 14.5])
                if rng.random() < 0.3:
                    run["bold"] = True
                if rng.random() < 0.2:
                    run["color"] = "#1F3864"
            self.pm += len(text)
            runs.append(run)
        draw = rng.random()
        if draw < 0.12:
            runs.insert(1, {"kind": "image", "src": "media/inline%d.png" % rng.randrange(20), "width": 48,
                            "height": 32.5, "alt": "icon", "pmStart": self.pm, "pmEnd": self.pm + 1})
        elif draw < 0.3:
            runs.insert(2, rng.choice([{"kind": "tab", "width": 36.25, "pmStart": self.pm},
                                       {"kind": "lineBreak", "pmStart": self.pm}]))
        attrs = {"alignment": "justify", "styleId": "Normal",
                 "spacing": {"before": 0, "after": 8, "line": 1.08, "lineRule": "auto"},
                 "indent": {"left": 0, "firstLine": 18}, "widowControl": rng.random() < 0.8}
        if keep and rng.random() < 0.1:
            attrs["keepNext"] = True
        if keep and rng.random() < 0.05:
            attrs["keepLines"] = True
        block = {"kind": "paragraph", "id": self.next_id("p"),
                 "paraId": "%08X" % (self.count * 2654435761 % 2 ** 32), "runs": runs, "attrs": attrs,
                 "pmStart": start, "pmEnd": self.pm}
        lines = self.lines(runs, width)
        return block, {"kind": "paragraph", "lines": lines, "totalHeight": sum(r["lineHeight"] for r in lines)}

    def image(self, anchored):
        rng = self.rng
        width, height = rng.choice([(120.5, 80), (300, 200), (48, 48)])
        block = {"kind": "image", "id": self.next_id("i"), "src": "media/image%d.png" % rng.randrange(50),
                 "width": width, "height": height, "alt": "picture", "pmStart": self.pm, "pmEnd": self.pm + 1}
        if anchored:
            block["anchor"] = {"isAnchored": True, "offsetH": 12, "offsetV": 0.5, "behindDoc": False,
                               "position": POSITION, "wrapType": "square", "wrapText": "bothSides"}
            block["outline"] = {"width": 0.75, "color": "#000000", "style": "single"}
        self.pm += 1
        return block, {"kind": "image", "width": width, "height": height}

    def shape(self):
        paragraph, measure = self.paragraph(width=180, keep=False, runs=(1, 3))
        del paragraph["kind"]
        block = {"kind": "shape", "id": self.next_id("s"), "shapeType": "rect",
                 "geometryPath": [{"type": "move", "x": 0, "y": 0}, {"type": "line", "x": 1, "y": 0},
                                  {"type": "line", "x": 1, "y": 1}, {"type": "close"}],
                 "fill": {"color": "#4472C4"}, "stroke": {"color": "#2F528F", "width": 1}, "width": 200,
                 "height": 100, "innerText": [paragraph], "innerMeasures": [measure], "children": [],
                 "position": POSITION, "wrapType": "square", "pmStart": self.pm, "pmEnd": self.pm + 1}
        self.pm += 1
        return block, {"kind": "shape", "width": 200, "height": 100, "innerMeasures": [measure]}

    def text_box(self):
        content, measures = [], []
        for _ in range(self.rng.randint(1, 2)):
            paragraph, measure = self.paragraph(width=180, keep=False, runs=(1, 3))
            del paragraph["kind"]
            content.append(paragraph)
            measures.append(measure)
        height = sum(m["totalHeight"] for m in measures) + 8
        block = {"kind": "textBox", "id": self.next_id("b"), "width": 200, "height": height, "fillColor": "#FFFFFF",
                 "outlineWidth": 0.75, "outlineColor": "#000000", "margins": {"top": 4, "right": 4, "bottom": 4,
                                                                              "left": 4},
                 "content": content, "wrapType": "square", "position": POSITION, "pmStart": self.pm,
                 "pmEnd": self.pm + 1}
        self.pm += 1
        return block, {"kind": "textBox", "width": 200, "height": height, "innerMeasures": measures}

    def chart(self):
        block = {"kind": "chart", "id": self.next_id("c"),
                 "chart": {"type": "bar", "series": [{"name": "S1", "values": [1, 2.5, 4]}],
                           "categories": ["a", "b", "c"]},
                 "width": 320, "height": 240, "pmStart": self.pm, "pmEnd": self.pm + 1}
        self.pm += 1
        return block, {"kind": "chart", "width": 320, "height": 240}

    def table(self, depth=1, columns=3, rows=None):
        """A table of `rows` rows (two or three), the first a header; one cell in six spans two
        columns; a cell holds one or two short paragraphs, and at depth above 1 a table nested one level
        less deep in its first cell."""
        rng = self.rng
        rows = rows if rows is not None else rng.randint(2, 3)
        widths = [624.0 / columns] * columns
        block_rows, extent_rows = [], []
        total = 0.0
        for r in range(rows):
            cells, cell_extents = [], []
            column = 0
            while column < columns:
                span = 2 if column + 1 < columns and rng.random() < 1 / 6 else 1
                width = sum(widths[column:column + span])
                blocks, extents = [], []
                if depth > 1 and r == 0 and column == 0:
                    inner, inner_extent = self.table(depth - 1, columns, rows=1)
                    blocks.append(inner)
                    extents.append(inner_extent)
                for _ in range(1 if rng.random() < 0.8 else 2):
                    paragraph, measure = self.paragraph(width=width - 10.8, keep=False, runs=(1, 2))
                    blocks.append(paragraph)
                    extents.append(measure)
                height = sum(e.get("totalHeight", 0) for e in extents)
                cell = {"id": self.next_id("c"), "blocks": blocks, "width": width, "verticalAlign": "top",
                        "padding": {"top": 0, "right": 5.4, "bottom": 0, "left": 5.4},
                        "borders": {"top": {"width": 0.5, "color": "#000000", "style": "single"},
                                    "bottom": {"width": 0.5, "color": "#000000", "style": "single"}}}
                extent = {"blocks": extents, "width": width, "height": height}
                if span > 1:
                    cell["colSpan"] = span
                    extent["colSpan"] = span
                cells.append(cell)
                cell_extents.append(extent)
                column += span
            height = max(e["height"] for e in cell_extents)
            row = {"id": self.next_id("r"), "cells": cells}
            if r == 0:
                row["isHeader"] = True
            block_rows.append(row)
            extent_rows.append({"cells": cell_extents, "height": height})
            total += height
        block = {"kind": "table", "id": self.next_id("t"), "rows": block_rows, "columnWidths": widths,
                 "gridWidths": widths, "width": 624.0, "preferredWidth": {"value": 5000, "type": "pct"},
                 "layoutMode": "fixed", "styleCascade": {"tableStyleId": "TableGrid"}}
        return block, {"kind": "table", "rows": extent_rows, "columnWidths": widths, "totalWidth": 624.0,
                       "totalHeight": total}

    def section_break(self):
        columns = self.rng.choice([1, 2, 3])
        block = {"kind": "sectionBreak", "id": self.next_id("x"), "type": "nextPage",
                 "pageSize": {"w": 12240, "h": 15840}, "orientation": "portrait",
                 "margins": {"top": 1440, "right": 1440, "bottom": 1440, "left": 1440, "header": 720, "footer": 720},
                 "columns": {"count": columns, "gap": 720}}
        return block, {"kind": "sectionBreak"}


def layout_envelope(entries=40000, seed=4):
    """An envelope of `entries` measured blocks, most of them paragraphs of two to five runs (some
    kept with the next, some with widow control off); one block in twenty-five a table (a header
    row, cells spanning two columns, one table in five with a table nested in its first cell), one
    in twelve an image (half of them anchored), one in forty each a shape, a text box and a chart,
    and one in forty a page break in a content control or a section break of one to three
    columns."""
    maker = _Maker(seed)
    rng = maker.rng
    measured = []
    for _ in range(entries):
        draw = rng.random()
        if draw < 0.0125:
            block = {"kind": "pageBreak", "id": maker.next_id("b"),
                     "sdtGroups": [{"id": "g%d" % (maker.count // 10), "sdtType": "richText", "tag": "t",
                                    "controlId": maker.count}]}
            measure = {"kind": "pageBreak"}
        elif draw < 0.025:
            block, measure = maker.section_break()
        elif draw < 0.05:
            block, measure = maker.shape()
        elif draw < 0.075:
            block, measure = maker.text_box()
        elif draw < 0.1:
            block, measure = maker.chart()
        elif draw < 0.1833:
            block, measure = maker.image(anchored=draw < 0.1417)
        elif draw < 0.2233:
            block, measure = maker.table(depth=2 if rng.random() < 0.2 else 1)
        else:
            block, measure = maker.paragraph()
        measured.append({"block": block, "measure": measure})
    return {"measured": measured, "options": {"pageSize": {"w": 816, "h": 1056},
                                              "margins": {"top": 96, "right": 96, "bottom": 96, "left": 96}}}


def nested_table_envelope(depth, entries, seed=5):
    """An envelope of `entries` tables, each nested `depth` deep (a table in the first cell of each
    level), beside the paragraphs of their cells."""
    maker = _Maker(seed, advances=False)
    measured = []
    for _ in range(entries):
        block, measure = maker.table(depth=depth, rows=2)
        measured.append({"block": block, "measure": measure})
    return {"measured": measured}
