"""Reads a Word document through the module's views: its structure, its sections' page setup,
its first paragraphs with their runs' formatting, its tables, headers and footers; then lays its
body out on pages from a stand-in measure of its paragraphs, tables and pictures, and renders
every page to a PNG with DejaVu Sans and the document's own pictures.

    python examples/demo.py               # a sample report this script builds itself
    python examples/demo.py report.docx   # your own documents
    python examples/demo.py --out DIR     # write the page PNGs into DIR (else beside each
                                          # document; the sample's into the current folder)
    python examples/demo.py --api         # also list the module's classes, exceptions, constants
    python examples/demo.py --write-sample report.docx   # save the sample report, then read it

Each document is also saved to a new file, opened again and compared with what was read; then
one paragraph's text is replaced, the edit saved to another new file and read back.
"""
import inspect
import io
import os
import struct
import sys
import tempfile
import textwrap
import zipfile
import zlib

import _quillmere_docx as qd


def summary(doc):
    """The first paragraph of a docstring, on one line."""
    return " ".join(doc.strip().split("\n\n")[0].split()) if doc else ""


def signature(member):
    try:
        return str(inspect.signature(member)).replace("(self, /, ", "(").replace("(self, /)", "()")
    except (TypeError, ValueError):
        return ""


def wrapped(text, indent):
    return textwrap.fill(" ".join(text.split()), 92, initial_indent=indent,
                         subsequent_indent=indent)


def describe_class(cls):
    print(f"\n  {cls.__name__}")
    if cls.__doc__:
        print(wrapped(cls.__doc__, "    "))
    properties = []
    for name, member in cls.__dict__.items():
        if name.startswith("_"):
            continue
        if type(member).__name__ == "getset_descriptor":
            properties.append(name)
            continue
        owner = f"{cls.__name__}." if isinstance(member, staticmethod) else "."
        print(f"    {owner}{name}{signature(getattr(cls, name))}")
        note = summary(member.__doc__ if not isinstance(member, staticmethod)
                          else getattr(cls, name).__doc__)
        if note:
            print(wrapped(note, "        "))
    if properties:
        print(wrapped("properties: " + ", ".join(properties), "    "))
    specials = [n for n in ("__len__", "__getitem__") if n in cls.__dict__]
    if specials:
        print(f"    supports {', '.join(specials)}")


def describe_exception(cls):
    chain = " < ".join(c.__name__ for c in cls.__mro__[:-2])
    print(f"  {chain}")
    print(wrapped(cls.__doc__, "      "))


SAMPLE_NAMESPACES = (
    'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" '
    'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" '
    'xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml" '
    'xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" '
    'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
    'xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture"')
RELATIONSHIPS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
EMU_PER_PX = 9525


def png_bytes(width, height, pixel):
    """A PNG of opaque RGB pixels, pixel(x, y) giving each one's (r, g, b)."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    rows = b"".join(b"\0" + bytes(c for x in range(width) for c in pixel(x, y)) for y in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def sample_chart_png():
    """The sample's picture: three bars, blue, orange and green, on a pale ground."""
    bars = ((16, 80, (31, 78, 121)), (80, 48, (230, 126, 34)), (144, 20, (39, 174, 96)))
    def pixel(x, y):
        for left, top, colour in bars:
            if left <= x < left + 48 and y >= top:
                return colour
        return (240, 244, 248)
    return png_bytes(208, 128, pixel)


def picture_png_size(data):
    """A PNG's width and height from its header, or None for anything else."""
    if len(data) >= 24 and data[:8] == b"\x89PNG\r\n\x1a\n" and data[12:16] == b"IHDR":
        return struct.unpack(">II", data[16:24])
    return None


def sample_docx():
    """A small report built here from XML text: two sections, styled and formatted runs, a
    table with a merged cell, a picture drawn here, a page break, a header and a footer holding
    a content control."""
    def p(text, pid, ppr="", rpr=""):
        rpr = f"<w:rPr>{rpr}</w:rPr>" if rpr else ""
        return (f'<w:p w14:paraId="{pid}">{ppr}<w:r>{rpr}'
                f'<w:t xml:space="preserve">{text}</w:t></w:r></w:p>')

    def cell(text, pid, props=""):
        return f"<w:tc><w:tcPr>{props}</w:tcPr>{p(text, pid)}</w:tc>"

    body = (
        p("Quarterly report", "10000001", '<w:pPr><w:pStyle w:val="Title"/></w:pPr>')
        + '<w:p w14:paraId="10000002"><w:pPr><w:jc w:val="both"/></w:pPr>'
          '<w:r><w:t xml:space="preserve">Prepared for </w:t></w:r>'
          '<w:r><w:rPr><w:b/><w:color w:val="1F4E79"/></w:rPr><w:t>{{client}}</w:t></w:r>'
          '<w:r><w:t xml:space="preserve"> by the </w:t></w:r>'
          '<w:r><w:rPr><w:i/><w:u w:val="single"/><w:rFonts w:ascii="Georgia" '
          'w:hAnsi="Georgia"/><w:sz w:val="28"/></w:rPr><w:t>finance team</w:t></w:r>'
          '<w:r><w:t>.</w:t><w:br w:type="page"/></w:r></w:p>'
        + p("Figures", "10000003", '<w:pPr><w:pStyle w:val="Heading1"/></w:pPr>')
        + '<w:tbl><w:tblGrid><w:gridCol w:w="3000"/><w:gridCol w:w="2000"/>'
          '<w:gridCol w:w="2000"/></w:tblGrid>'
          f'<w:tr>{cell("Region", "10000004")}{cell("Q1", "10000005")}{cell("Q2", "10000006")}'
          '</w:tr>'
          f'<w:tr>{cell("North", "10000007")}{cell("1,204", "10000008")}'
          f'{cell("1,311", "10000009")}</w:tr>'
          + '<w:tr>' + cell("South", "1000000A")
          + cell("not reported", "1000000B", '<w:gridSpan w:val="2"/>') + "</w:tr></w:tbl>"
        + '<w:p w14:paraId="1000000F"><w:r><w:drawing><wp:inline>'
          f'<wp:extent cx="{208 * EMU_PER_PX}" cy="{128 * EMU_PER_PX}"/>'
          '<wp:docPr id="1" name="Picture 1" descr="Quarterly bars"/><a:graphic>'
          '<a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic>'
          '<pic:nvPicPr><pic:cNvPr id="1" name="bars.png"/><pic:cNvPicPr/></pic:nvPicPr>'
          '<pic:blipFill><a:blip r:embed="rId3"/></pic:blipFill><pic:spPr/></pic:pic>'
          "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>"
        + p("The appendix follows in landscape.", "1000000C",
            '<w:pPr><w:sectPr><w:headerReference w:type="default" r:id="rId1"/>'
            '<w:footerReference w:type="default" r:id="rId2"/>'
            '<w:pgSz w:w="12240" w:h="15840"/><w:pgMar w:top="1440" w:right="1440" '
            'w:bottom="1440" w:left="1440" w:header="720" w:footer="720" w:gutter="0"/>'
            "</w:sectPr></w:pPr>")
        + p("Appendix", "1000000D", '<w:pPr><w:pStyle w:val="Heading1"/></w:pPr>')
        + p('Tabs\tand "quotes" show escaped in a repr.', "1000000E")
        + '<w:sectPr><w:pgSz w:w="15840" w:h="12240" w:orient="landscape"/>'
          '<w:pgMar w:top="1080" w:right="1080" w:bottom="1080" w:left="1080" '
          'w:header="720" w:footer="720" w:gutter="0"/></w:sectPr>')
    document = f"<w:document {SAMPLE_NAMESPACES}><w:body>{body}</w:body></w:document>"
    header = f'<w:hdr {SAMPLE_NAMESPACES}>{p("Quarterly report - draft", "20000001")}</w:hdr>'
    footer = (f'<w:ftr {SAMPLE_NAMESPACES}><w:sdt><w:sdtPr><w:alias w:val="Classification"/>'
              f'<w:tag w:val="classification"/></w:sdtPr><w:sdtContent>{p("Confidential", "20000002")}'
              "</w:sdtContent></w:sdt></w:ftr>")
    rels = (
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        f'<Relationship Id="rId1" Type="{RELATIONSHIPS}/header" Target="header1.xml"/>'
        f'<Relationship Id="rId2" Type="{RELATIONSHIPS}/footer" Target="footer1.xml"/>'
        f'<Relationship Id="rId3" Type="{RELATIONSHIPS}/image" Target="media/image1.png"/>'
        "</Relationships>")
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("word/document.xml", document)
        z.writestr("word/_rels/document.xml.rels", rels)
        z.writestr("word/header1.xml", header)
        z.writestr("word/footer1.xml", footer)
        z.writestr("word/media/image1.png", sample_chart_png())
    return buffer.getvalue()


def formatting(run):
    shown = []
    for name in ("bold", "italic", "underline", "strike", "font_size", "font_family", "color",
                 "style_id"):
        value = getattr(run, name)
        if value is not None:
            shown.append(f"{name}={value!r}")
    return ", ".join(shown) or "no direct formatting"


def inches(twips):
    return "?" if twips is None else f"{twips / 1440:.2f} in"


def show_document(doc, first_paragraphs=8):
    s = doc.structure()
    print(f"  {doc!r}")
    print(f"  {s.body_paragraphs} paragraphs, {s.body_tables} tables, {s.sections} sections, "
          f"{s.headers} headers, {s.footers} footers, {s.footnotes} footnotes, "
          f"{s.endnotes} endnotes")
    print(f"  template variables: {doc.template_variables}, warnings: {doc.warnings or 'none'}")
    print(f"  edits would be stamped by {doc.author!r} ({doc.origin}) at {doc.timestamp}")

    print("\n  Sections:")
    for k, section in enumerate(doc.sections()):
        print(f"    {k}: {inches(section.page_width)} x {inches(section.page_height)}, "
              f"orientation {section.orientation or 'not stated'}; margins top "
              f"{inches(section.margin_top)}, bottom {inches(section.margin_bottom)}, left "
              f"{inches(section.margin_left)}, right {inches(section.margin_right)}; "
              f"{len(section.paragraphs)} paragraphs")

    print(f"\n  First paragraphs:")
    for paragraph in doc.paragraphs()[:first_paragraphs]:
        print(f"    {paragraph!r}  style={paragraph.style} alignment={paragraph.alignment}")
        for run in paragraph.runs:
            print(f"      {run!r}: {formatting(run)}")

    print("\n  Tables:")
    for table in doc.tables():
        widths = ", ".join(inches(w) for w in table.column_widths or [])
        print(f"    {table!r}, columns {widths or 'not stated'}")
        for row in table.rows:
            print("      | " + " | ".join(cell.text for cell in row.cells) + " |")

    for title, stories in (("Headers", doc.headers()), ("Footers", doc.footers())):
        print(f"\n  {title}:")
        for story in stories:
            print(f"    {story!r}: {story.text!r}")
        if not stories:
            print("    none")

    if len(doc):
        first = doc[0]
        print(f"\n  doc[0] is {first!r}; doc[{first.id!r}] finds it by ID.")


def main():
    args = sys.argv[1:]
    print(f"_quillmere_docx {qd.__version__}")
    if "--api" in args:
        args.remove("--api")
        show_api()
    out_dir = None
    for option in ("--write-sample", "--out"):
        if option in args:
            at = args.index(option)
            if at + 1 == len(args):
                sys.exit(f"{option} needs a path")
            value = args.pop(at + 1)
            del args[at]
            if option == "--out":
                out_dir = value
                os.makedirs(out_dir, exist_ok=True)
            else:
                with open(value, "wb") as f:
                    f.write(sample_docx())
                args.insert(0, value)
    if not args:
        print("\nA sample report built by this demo (give a .docx path to read your own; "
              "--api lists the module):")
        package = sample_docx()
        sample = qd.Document.open(package)
        show_document(sample)
        show_exports(sample)
        pictures = document_pictures(sample, package)
        render_pages(sample, show_layout(sample, pictures), pictures, "sample-report", out_dir or os.curdir)
        show_save(sample)
        show_edit(sample)
    for path in args:
        print(f"\nOpening {path}:")
        try:
            with open(path, "rb") as f:
                package = f.read()
            doc = qd.Document.open(package)
        except (qd.ParseError, OSError) as error:
            print(f"  refused: {type(error).__name__}: {error}")
            continue
        show_document(doc)
        try:
            show_exports(doc)
        except (qd.ExportError, qd.EditError) as error:
            print(f"  export refused: {type(error).__name__}: {error}")
        try:
            pictures = document_pictures(doc, package)
            layout = show_layout(doc, pictures)
            stem = os.path.splitext(os.path.basename(path))[0]
            render_pages(doc, layout, pictures, stem, out_dir or os.path.dirname(os.path.abspath(path)))
        except (qd.ExportError, qd.EditError, qd.LayoutError) as error:
            print(f"  layout refused: {type(error).__name__}: {error}")
        except (qd.RenderError, OSError) as error:
            print(f"  rendering refused: {type(error).__name__}: {error}")
        try:
            show_save(doc)
            show_edit(doc)
        except (qd.ParseError, OSError) as error:
            print(f"  save refused: {type(error).__name__}: {error}")


def show_exports(doc):
    """The five calls that read a document as data, as the README's Exports section runs them
    on the sample report."""
    md = doc.export_markdown(revision_view="accepted")
    print("\n  export_markdown(revision_view=\"accepted\"), its first two blocks and their anchors:")
    for block in md["markdown"].split("\n\n")[1:3]:
        print(textwrap.indent(block, "    "))
    for marker in md["anchors"][:2]:
        print(f"    {marker}")
    content = doc.export_structured(revision_view="accepted")
    try:
        same = qd.render_docx_markdown(content) == md
    except ValueError as error:  # content nested past what the structured reader takes
        same = f"refused ({error})"
    print(f"  render_docx_markdown(export_structured(...)) == export_markdown(...): {same}")
    controls = doc.list_content_controls()["controls"]
    print(f"  list_content_controls(): {[(c['tag'], c['alias'], c['value']) for c in controls][:5]}")
    tags = [c["tag"] for c in controls if c["tag"]]
    if tags:
        found = doc.find_content_controls({"kind": "tag", "tag": tags[0]})["controls"]
        print(f"  find_content_controls({{'kind': 'tag', 'tag': {tags[0]!r}}}): "
              f"{[c['controlId'] for c in found]}")


# ---- Pagination: the caller measures, the engine places ----

PX_PER_TWIP = 96 / 1440
PARAGRAPH_KINDS = ("paragraph", "heading", "listItem")


class StandInMeasure:
    """Measures the way a real caller would with its fonts, but crudely: every character is half
    an em wide and every line 1.2 em high, lines broken wherever the width runs out; bold and
    italic marks are passed on so that the right faces paint them. The engine measures nothing;
    it places what it is told."""

    def __init__(self):
        self.position = 0  # the document position each block and run starts at
        self.count = 0

    def next_id(self, prefix):
        self.count += 1
        return f"{prefix}{self.count}"

    def paragraph(self, inlines, width, size_px):
        runs = []
        start = self.position
        for inline in inlines:
            if inline["kind"] == "text" and inline["text"]:
                text = inline["text"]
                run = {"kind": "text", "text": text, "pmStart": self.position,
                       "pmEnd": self.position + len(text), "fontSize": size_px * 0.75}
                marks = {mark["kind"] for mark in inline.get("marks", [])}
                run.update({mark: True for mark in ("bold", "italic") if mark in marks})
                runs.append(run)
                self.position += len(text)
            elif inline["kind"] == "tab":
                runs.append({"kind": "tab", "width": 48, "pmStart": self.position, "pmEnd": self.position + 1})
                self.position += 1
        self.position += 1
        # Every character (a tab counts as one) by its run and its place in the run.
        places = [(r, c) for r, run in enumerate(runs) for c in range(len(run.get("text", " ")))]
        height = round(size_px * 1.2)
        lines, first, line_width = [], 0, 0.0
        for at in range(len(places) + 1):
            r, c = places[at] if at < len(places) else (0, 0)
            advance = 0.0 if at == len(places) else self.advance(runs[r].get("text", " ")[c], size_px, runs[r])
            if at == len(places) or (at > first and line_width + advance > width):
                chunk = places[first:at] or [(0, -1)]
                (head_run, head_char), (tail_run, tail_char) = chunk[0], chunk[-1]
                lines.append({"headRun": head_run, "headChar": max(head_char, 0), "tailRun": tail_run,
                              "tailChar": tail_char + 1, "width": round(line_width, 2),
                              "ascent": round(height * 0.8), "descent": height - round(height * 0.8),
                              "lineHeight": height})
                first, line_width = at, 0.0
            line_width += advance
        block = {"kind": "paragraph", "id": self.next_id("p"), "runs": runs, "pmStart": start,
                 "pmEnd": self.position, "attrs": {"spacing": {"after": 8}}}
        return block, {"kind": "paragraph", "lines": lines, "totalHeight": height * len(lines)}

    def advance(self, char, size_px, run):
        """A character's advance in px: half the font size, whatever the character."""
        return size_px / 2

    def pictures(self, inlines, width, sizes):
        """An image block for every picture the export names by a relationship id, at its PNG's
        own pixel size (or 192 x 144 for a picture the demo cannot size), shrunk to the width."""
        made = []
        for inline in inlines:
            rel_id = inline.get("relationshipId") if inline["kind"] == "image" else None
            if not rel_id:
                continue
            w, h = sizes.get(rel_id) or (192, 144)
            scale = min(1, width / w) if w else 1
            w, h = round(w * scale, 2), round(h * scale, 2)
            made.append(({"kind": "image", "id": self.next_id("i"), "src": rel_id, "width": w, "height": h},
                         {"kind": "image", "width": w, "height": h}))
        return made

    def story_block(self, block, width):
        """The block and its measure, or None for a kind this stand-in leaves out."""
        if block["kind"] in PARAGRAPH_KINDS:
            size = 21.33 if block["kind"] == "heading" else 14.67
            return self.paragraph(block["paragraph"]["inlines"], width, size)
        if block["kind"] == "table":
            return self.table(block["table"], width)
        return None

    def table(self, table, width):
        column = width / max(table["gridColumns"], 1)
        rows, extents = [], []
        for row in table["rows"]:
            cells, cell_extents = [], []
            for cell in row["cells"]:
                cell_width = column * cell["gridSpan"]
                made = [self.story_block(b, cell_width - 14) for b in cell["blocks"]]
                made = [m for m in made if m]
                height = sum(m[1].get("totalHeight", 0) for m in made)
                cells.append({"id": self.next_id("c"), "blocks": [m[0] for m in made], "width": cell_width,
                              "colSpan": cell["gridSpan"], "padding": {"top": 0, "right": 7, "bottom": 0, "left": 7}})
                cell_extents.append({"blocks": [m[1] for m in made], "width": cell_width, "height": height,
                                     "colSpan": cell["gridSpan"]})
            rows.append({"id": self.next_id("r"), "cells": cells, "isHeader": row["header"]})
            extents.append({"cells": cell_extents, "height": max([e["height"] for e in cell_extents], default=0)})
        widths = [column] * table["gridColumns"]
        block = {"kind": "table", "id": self.next_id("t"), "rows": rows, "columnWidths": widths, "width": width}
        return block, {"kind": "table", "rows": extents, "columnWidths": widths, "totalWidth": width,
                       "totalHeight": sum(e["height"] for e in extents)}


def page_setup(section):
    """A section's page size and margins in px, Letter with 1-inch margins where it states none
    (or where there is no section)."""
    def px(name, default):
        twips = getattr(section, name, None)
        return round((default if twips is None else twips) * PX_PER_TWIP, 2)
    size = {"w": px("page_width", 12240), "h": px("page_height", 15840)}
    margins = {"top": px("margin_top", 1440), "right": px("margin_right", 1440),
               "bottom": px("margin_bottom", 1440), "left": px("margin_left", 1440)}
    return size, margins


def body_story(doc):
    return next(s for s in doc.export_structured(revision_view="accepted")["stories"] if s["story"] == "body")


# The most bytes register_image keeps for one id; a larger picture is not read at all.
MAX_PICTURE_BYTES = 33_554_432


def document_pictures(doc, package):
    """The bytes of every body picture the export names with its media part, by relationship id,
    read from the package; a package that is not a readable zip gives none."""
    named = {}
    for block in body_story(doc)["blocks"]:
        for inline in block.get("paragraph", {}).get("inlines", []):
            if inline["kind"] == "image" and inline.get("relationshipId") and inline.get("part"):
                named[inline["relationshipId"]] = inline["part"]
    pictures = {}
    try:
        with zipfile.ZipFile(io.BytesIO(package)) as z:
            for rel_id, part in named.items():
                try:
                    if z.getinfo(part).file_size <= MAX_PICTURE_BYTES:
                        pictures[rel_id] = z.read(part)
                except (KeyError, zipfile.BadZipFile, NotImplementedError, RuntimeError, ValueError):
                    pass  # a picture the package cannot give is left unregistered
    except zipfile.BadZipFile:
        pass
    return pictures


def layout_envelope(doc, pictures=None, measure=None):
    """The body's paragraphs, tables and pictures, in order, each with its stand-in measure (or
    the one given); page and section breaks as break blocks, each section break stating the page
    of the section it ends. `pictures` maps relationship ids to bytes, for the pictures' sizes."""
    sections = [page_setup(s) for s in doc.sections()] or [page_setup(None)]
    sizes = {rel_id: picture_png_size(data) for rel_id, data in (pictures or {}).items()}
    measure = measure or StandInMeasure()
    measured, section = [], 0
    for block in body_story(doc)["blocks"]:
        size, margins = sections[min(section, len(sections) - 1)]
        width = size["w"] - margins["left"] - margins["right"]
        inlines = block["paragraph"]["inlines"] if block["kind"] in PARAGRAPH_KINDS else []
        images = measure.pictures(inlines, width, sizes)
        made = measure.story_block(block, width)
        if made and (not images or any(i["kind"] == "text" and i["text"] for i in inlines)):
            measured.append({"block": made[0], "measure": made[1]})
        measured += [{"block": b, "measure": m} for b, m in images]
        if block["kind"] in PARAGRAPH_KINDS and any(i["kind"] == "break" and i.get("breakType") == "page"
                                                    for i in block["paragraph"]["inlines"]):
            measured.append({"block": {"kind": "pageBreak", "id": measure.next_id("b")},
                             "measure": {"kind": "pageBreak"}})
        if block["kind"] == "sectionBreak":
            measured.append({"block": {"kind": "sectionBreak", "id": measure.next_id("s"),
                                       "type": block.get("breakType") or "nextPage", "pageSize": size,
                                       "margins": margins}, "measure": {"kind": "sectionBreak"}})
            section += 1
    (first_size, first_margins), (last_size, last_margins) = sections[0], sections[-1]
    return {"measured": measured, "options": {"pageSize": first_size, "margins": first_margins,
                                              "finalPageSize": last_size, "finalMargins": last_margins}}


def show_layout(doc, pictures=None):
    """Lays the body out with the stand-in measure, shows where the first page's pieces went and
    returns the layout."""
    envelope = layout_envelope(doc, pictures)
    layout = doc.layout(envelope)
    print(f"\n  layout() of {len(envelope['measured'])} measured blocks: {layout!r}")
    first = layout.to_dict()["pages"][0]
    print(f"  page 1, {first['size']['w']} x {first['size']['h']} px, fragments:")
    for fragment in first["fragments"]:
        where = f"x {fragment['x']:.0f}, y {fragment['y']:.0f}, {fragment['width']:.0f} x {fragment['height']:.0f} px"
        if fragment["kind"] == "paragraph":
            shown = "".join(s["text"] for l in fragment.get("resolvedLines", []) for s in l["segments"])
            print(f"    paragraph {fragment['blockId']}, lines {fragment['fromLine']}..{fragment['toLine']}, "
                  f"{where}: {shown[:40]!r}")
        else:
            rows = f", rows {fragment['rowStart']}..{fragment['rowEnd']}" if fragment["kind"] == "table" else ""
            print(f"    {fragment['kind']} {fragment['blockId']}{rows}, {where}")
    return layout


# ---- Rendering: the caller registers faces and pictures, the engine paints ----

DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans{}.ttf"
FACES = (("", False, False), ("-Bold", True, False), ("-Oblique", False, True),
         ("-BoldOblique", True, True))
# The family the display list names for text whose runs name none.
DEFAULT_FAMILY = "Calibri"


def register_faces(doc):
    """DejaVu Sans in its four styles under the default family; the faces missing here are
    named, and their text is not painted."""
    missing = []
    for suffix, bold, italic in FACES:
        try:
            with open(DEJAVU.format(suffix), "rb") as face:
                doc.register_font(DEFAULT_FAMILY, face.read(), bold=bold, italic=italic)
        except OSError:
            missing.append(DEJAVU.format(suffix))
    return missing


def render_pages(doc, layout, pictures, stem, out_dir):
    """Renders every page of the layout's display list to `<stem>-page<N>.png` in out_dir and
    returns the paths written."""
    missing = register_faces(doc)
    if missing:
        print(f"  faces not found, their text is not painted: {', '.join(missing)}")
    for rel_id, data in pictures.items():
        doc.register_image(rel_id, data)
    listed = layout.display_list
    pages = listed.to_dict()["pages"]
    print(f"\n  render_png() of {len(pages)} pages, text in DejaVu Sans registered as {DEFAULT_FAMILY!r}, "
          f"{len(pictures)} pictures registered; the line breaks come from the demo's stand-in measure "
          "(half an em a character), not the engine's:")
    written = []
    for number, page in enumerate(pages, start=1):
        png = doc.render_png(listed, number - 1)
        path = os.path.join(out_dir, f"{stem}-page{number}.png")
        png.write(path)
        written.append(path)
        width, height = picture_png_size(png.bytes)
        print(f"    page {number}: {len(page['primitives'])} primitives, PNG {width} x {height} px "
              f"({len(png.bytes)} bytes), skipped_images {png.skipped_images} -> {path}")
    return written


def show_save(doc):
    """Saves to a new file, opens that file again and shows that the texts agree."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "saved.docx")
        doc.save_path(path, update_modified_date=True, modified_by="demo")
        again = qd.Document.open_path(path)
        size = os.path.getsize(path)
    same = [p.text for p in again.paragraphs()] == [p.text for p in doc.paragraphs()]
    print(f"\n  Saved ({size} bytes) and opened again: the {len(again)} paragraphs' texts "
          f"{'agree' if same else 'DIFFER'}; two saves give "
          f"{'the same' if doc.save() == doc.save() else 'different'} bytes.")


def show_edit(doc):
    """Replaces the text of the first paragraph that replace_text can rewrite (one run of text,
    or none), saves the edit to a new file and reads it back."""
    plain = next((p for p in doc.paragraphs() if p.id and len(p.runs) <= 1 and p.text), None)
    if plain is None:
        print("\n  No paragraph here has an ID and a single run of text to replace.")
        return
    mixed = next((p for p in doc.paragraphs() if p.id and len(p.runs) > 1), None)
    if mixed is not None:
        try:
            doc.replace_text(mixed.id, "never")
        except qd.UnsupportedEditError as error:
            print(f"\n  replace_text refuses a paragraph of {len(mixed.runs)} runs: {error}")
    edit = doc.replace_text(plain.id, f"{plain.text} (edited)")
    print(f"  replace_text({plain.id!r}, ...) gave {edit!r}, story {edit.story!r}")
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "edited.docx")
        doc.save_path(path)
        again = qd.Document.open_path(path)
    edited = again[plain.id]
    kept = [formatting(r) for r in edited.runs] == [formatting(r) for r in plain.runs]
    print(f"  Saved and opened again: {edited!r}, style {edited.style!r}; run formatting "
          f"{'kept' if kept or not plain.runs else 'CHANGED'}; the view taken before still reads "
          f"{plain.text!r}.")


def show_api():
    print(f"{len(qd.__all__)} names")
    print("\nClasses (Documents come from Document.open or Document.open_path):")
    for name in qd.__all__:
        value = getattr(qd, name)
        if isinstance(value, type) and not issubclass(value, BaseException):
            describe_class(value)
    print("\nExceptions:")
    for name in qd.__all__:
        value = getattr(qd, name)
        if isinstance(value, type) and issubclass(value, BaseException):
            describe_exception(value)
    print("\nFunction:")
    fn = qd.render_docx_markdown
    print(f"  {fn.__name__}{signature(fn)}\n      {summary(fn.__doc__)}")
    print("\nConstants:")
    print(f"  MAX_PIXMAP_DIM    = {qd.MAX_PIXMAP_DIM} pixels per side")
    print(f"  MAX_PIXMAP_PIXELS = {qd.MAX_PIXMAP_PIXELS} pixels per page")


if __name__ == "__main__":
    main()
