"""Packages written by a real word processor: source documents kept here as text (flat ODT XML
and HTML), converted to .docx by LibreOffice's Word export filter. Each source holds what real
files hold — styles and headings, nested lists, merged and nested tables, notes, comments,
tracked changes with recording on, fields, a picture, frames, sections with their own headers
and footers, bookmarks, links, form fields and content controls, math, one long document, and a
web page through the HTML import — so that the reading calls meet the shapes a real writer
produces rather than the ones our tests think of.

`soffice()` finds the program; `convert_all(folder)` converts every source, `convert(paths, folder,
to)` converts files in one run.
"""
import base64
import os
import shutil
import subprocess
import tempfile

from test_open import tiny_png

NAMESPACES = {
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "style": "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
    "table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
    "draw": "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0",
    "fo": "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0",
    "xlink": "http://www.w3.org/1999/xlink",
    "dc": "http://purl.org/dc/elements/1.1/",
    "svg": "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0",
    "math": "http://www.w3.org/1998/Math/MathML",
    "config": "urn:oasis:names:tc:opendocument:xmlns:config:1.0",
    "loext": "urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0",
}

STYLES = """<office:styles>
 <style:style style:name="Standard" style:family="paragraph" style:class="text"/>
 <style:style style:name="Text_20_body" style:display-name="Text body" style:family="paragraph"
   style:parent-style-name="Standard"><style:paragraph-properties fo:margin-bottom="0.25cm"/></style:style>
 <style:style style:name="Heading" style:family="paragraph" style:parent-style-name="Standard"
   style:next-style-name="Text_20_body"><style:text-properties fo:font-size="14pt" fo:font-weight="bold"/></style:style>
 <style:style style:name="Heading_20_1" style:display-name="Heading 1" style:family="paragraph"
   style:parent-style-name="Heading" style:default-outline-level="1"/>
 <style:style style:name="Heading_20_2" style:display-name="Heading 2" style:family="paragraph"
   style:parent-style-name="Heading" style:default-outline-level="2"/>
 <style:style style:name="Heading_20_3" style:display-name="Heading 3" style:family="paragraph"
   style:parent-style-name="Heading" style:default-outline-level="3"/>
 <style:style style:name="Quotations" style:family="paragraph" style:parent-style-name="Standard">
   <style:paragraph-properties fo:margin-left="1cm"/><style:text-properties fo:font-style="italic"/></style:style>
 <style:style style:name="Emphasis" style:family="text"><style:text-properties fo:font-style="italic"/></style:style>
 <text:list-style style:name="Numbers">
  <text:list-level-style-number text:level="1" style:num-format="1" style:num-suffix="."/>
  <text:list-level-style-number text:level="2" style:num-format="a" style:num-suffix=")"/>
  <text:list-level-style-number text:level="3" style:num-format="i" style:num-suffix="."/>
 </text:list-style>
 <text:list-style style:name="Bullets">
  <text:list-level-style-bullet text:level="1" text:bullet-char="•"/>
  <text:list-level-style-bullet text:level="2" text:bullet-char="◦"/>
  <text:list-level-style-bullet text:level="3" text:bullet-char="▪"/>
 </text:list-style>
</office:styles>"""

AUTOMATIC = """<office:automatic-styles>
 <style:style style:name="Bold" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
 <style:style style:name="Red" style:family="text"><style:text-properties fo:color="#c00000" fo:font-size="13pt"/></style:style>
 <style:style style:name="Centre" style:family="paragraph" style:parent-style-name="Standard">
   <style:paragraph-properties fo:text-align="center"/></style:style>
 <style:style style:name="ToLandscape" style:family="paragraph" style:parent-style-name="Standard"
   style:master-page-name="Landscape"/>
 <style:style style:name="FirstPage" style:family="paragraph" style:parent-style-name="Standard"
   style:master-page-name="First"/>
 <style:style style:name="ToPortrait" style:family="paragraph" style:parent-style-name="Standard"
   style:master-page-name="Standard"/>
 <style:style style:name="Columns" style:family="section"><style:section-properties>
   <style:columns fo:column-count="2" fo:column-gap="0.5cm"/></style:section-properties></style:style>
 <style:page-layout style:name="Portrait"><style:page-layout-properties fo:page-width="21cm"
   fo:page-height="29.7cm" style:print-orientation="portrait" fo:margin="2cm"/>
   <style:header-style><style:header-footer-properties fo:min-height="0.5cm"/></style:header-style>
   <style:footer-style><style:header-footer-properties fo:min-height="0.5cm"/></style:footer-style>
 </style:page-layout>
 <style:page-layout style:name="Wide"><style:page-layout-properties fo:page-width="29.7cm"
   fo:page-height="21cm" style:print-orientation="landscape" fo:margin="1.5cm"/>
   <style:header-style><style:header-footer-properties fo:min-height="0.5cm"/></style:header-style>
   <style:footer-style><style:header-footer-properties fo:min-height="0.5cm"/></style:footer-style>
 </style:page-layout>
</office:automatic-styles>"""

MASTERS = """<office:master-styles>
 <style:master-page style:name="Standard" style:page-layout-name="Portrait">
  <style:header><text:p>Portrait header <text:span text:style-name="Bold">bold</text:span></text:p></style:header>
  <style:footer><text:p text:style-name="Centre">Page <text:page-number text:select-page="current">1</text:page-number>
   of <text:page-count>3</text:page-count></text:p></style:footer>
 </style:master-page>
 <style:master-page style:name="First" style:page-layout-name="Portrait" style:next-style-name="Standard">
  <style:header><text:p>Right-page header</text:p></style:header>
  <style:header-left><text:p>Left-page header</text:p></style:header-left>
  <style:header-first><text:p>First-page header</text:p></style:header-first>
  <style:footer-first><text:p>First-page footer</text:p></style:footer-first>
 </style:master-page>
 <style:master-page style:name="Landscape" style:page-layout-name="Wide">
  <style:header><text:p>Landscape header</text:p></style:header>
  <style:footer><text:p>Landscape footer <text:date text:date-value="2026-01-02">2026-01-02</text:date></text:p></style:footer>
 </style:master-page>
</office:master-styles>"""

TRACKING_ON = """<office:settings><config:config-item-set config:name="ooo:configuration-settings">
 <config:config-item config:name="RecordChanges" config:type="boolean">true</config:config-item>
</config:config-item-set></office:settings>"""


def fodt(body, *, settings="", tracked=""):
    """A flat ODT text document around `body` (the children of office:text)."""
    declarations = " ".join(f'xmlns:{prefix}="{uri}"' for prefix, uri in NAMESPACES.items())
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n<office:document {declarations} office:version="1.3" '
            f'office:mimetype="application/vnd.oasis.opendocument.text">{settings}{STYLES}{AUTOMATIC}{MASTERS}'
            f'<office:body><office:text>{tracked}{body}</office:text></office:body></office:document>')


def paragraph(text, style="Standard"):
    return f'<text:p text:style-name="{style}">{text}</text:p>'


def heading(text, level):
    return f'<text:h text:style-name="Heading_20_{level}" text:outline-level="{level}">{text}</text:h>'


def nested_list(style, items):
    """`items` are texts or (text, [sub-items]) pairs."""
    out = [f'<text:list text:style-name="{style}">']
    for item in items:
        text, children = item if isinstance(item, tuple) else (item, [])
        out.append(f"<text:list-item>{paragraph(text)}")
        if children:
            out.append(nested_list(style, children))
        out.append("</text:list-item>")
    return "".join(out) + "</text:list>"


def cell(content, **spans):
    attributes = "".join(f' table:number-{kind}-spanned="{n}"' for kind, n in spans.items())
    return f'<table:table-cell office:value-type="string"{attributes}>{content}</table:table-cell>'


def table(name, columns, rows):
    """`rows` are lists of cell XML; a covered cell is None."""
    out = [f'<table:table table:name="{name}"><table:table-column table:number-columns-repeated="{columns}"/>']
    for row in rows:
        out.append("<table:table-row>")
        out.extend("<table:covered-table-cell/>" if c is None else c for c in row)
        out.append("</table:table-row>")
    return "".join(out) + "</table:table>"


def change_info(author="Ada Reviewer", date="2026-03-04T05:06:07"):
    return f"<office:change-info><dc:creator>{author}</dc:creator><dc:date>{date}</dc:date></office:change-info>"


def styles_and_lists():
    return fodt(
        heading("Quarterly report", 1)
        + paragraph('Plain text with <text:span text:style-name="Bold">bold</text:span> and '
                    '<text:span text:style-name="Emphasis">emphasis</text:span> and '
                    '<text:span text:style-name="Red">red larger</text:span> words.', "Text_20_body")
        + heading("Findings", 2)
        + paragraph("A quoted passage, indented.", "Quotations")
        + nested_list("Numbers", ["First finding", ("Second finding", ["Detail a", ("Detail b", ["Deepest"])]),
                                  "Third finding"])
        + heading("Notes", 3)
        + nested_list("Bullets", [("Apples", ["Green", "Red"]), "Pears"])
        + paragraph("Tab<text:tab/>separated, line<text:line-break/>broken, spaces<text:s text:c=\"3\"/>kept.")
        + paragraph("Centred closing line.", "Centre"))


def tables():
    merged = table("Merged", 3, [
        [cell(paragraph("Region and quarter"), columns=2), None, cell(paragraph("Total"))],
        [cell(paragraph("North"), rows=2), cell(paragraph("Q1")), cell(paragraph("1,204"))],
        [None, cell(paragraph("Q2")), cell(paragraph("1,311"))],
    ])
    inner = table("Inner", 2, [[cell(paragraph("inner a")), cell(paragraph("inner b"))],
                               [cell(paragraph("inner c")), cell(paragraph(""))]])
    nested = table("Outer", 2, [[cell(paragraph("outer left") + inner + paragraph("after inner")),
                                 cell(paragraph("outer right"))]])
    return fodt(heading("Tables", 1) + merged + paragraph("Between tables.") + nested + paragraph("End."))


def notes():
    def note(kind, number, text):
        return (f'<text:note text:id="{kind}{number}" text:note-class="{kind}"><text:note-citation>{number}'
                f"</text:note-citation><text:note-body>{paragraph(text)}</text:note-body></text:note>")
    return fodt(paragraph(f"A claim{note('footnote', 1, 'The footnote behind the claim.')} and another"
                          f"{note('footnote', 2, 'A second footnote.')}.")
                + paragraph(f"Closing remark{note('endnote', 1, 'An endnote at the very end.')}."))


def comments():
    def annotation(name, author, text, parent=""):
        parent_attribute = f' loext:parent-name="{parent}"' if parent else ""
        return (f'<office:annotation office:name="{name}"{parent_attribute}><dc:creator>{author}</dc:creator>'
                f"<dc:date>2026-02-03T04:05:06</dc:date>{paragraph(text)}</office:annotation>")
    return fodt(paragraph(f"Before {annotation('c1', 'Ann Author', 'Is this right?')}the commented words"
                          f'<office:annotation-end office:name="c1"/> after.')
                + paragraph(f"Second {annotation('c2', 'Bob Reply', 'Yes, checked.', parent='c1')}point"
                            f'<office:annotation-end office:name="c2"/>.')
                + paragraph(f"A point comment{annotation('c3', 'Ann Author', 'No range.')} here."))


def tracked_changes():
    regions = (
        '<text:tracked-changes text:track-changes="true">'
        f'<text:changed-region text:id="ins1"><text:insertion>{change_info()}</text:insertion></text:changed-region>'
        f'<text:changed-region text:id="del1"><text:deletion>{change_info("Bo Editor")}'
        f"{paragraph('removed words ')}</text:deletion></text:changed-region>"
        f'<text:changed-region text:id="fmt1"><text:format-change>{change_info()}</text:format-change>'
        "</text:changed-region>"
        f'<text:changed-region text:id="ins2"><text:insertion>{change_info("Bo Editor")}</text:insertion>'
        "</text:changed-region></text:tracked-changes>")
    body = (paragraph('Kept <text:change-start text:change-id="ins1"/>inserted <text:change-end text:change-id="ins1"/>'
                      'then <text:change text:change-id="del1"/>end.')
            + paragraph('Format <text:change-start text:change-id="fmt1"/><text:span text:style-name="Bold">now bold'
                        '</text:span><text:change-end text:change-id="fmt1"/> here.')
            + '<text:p text:style-name="Standard"><text:change-start text:change-id="ins2"/>A whole inserted '
              'paragraph.</text:p><text:p text:style-name="Standard"><text:change-end text:change-id="ins2"/>'
              "Plain last.</text:p>")
    return fodt(body, settings=TRACKING_ON, tracked=regions)


def fields():
    toc = (
        '<text:table-of-content text:name="Contents1"><text:table-of-content-source text:outline-level="2">'
        "<text:index-title-template>Contents</text:index-title-template>"
        + "".join(f'<text:table-of-content-entry-template text:outline-level="{n}" text:style-name="Standard">'
                  "<text:index-entry-link-start/><text:index-entry-text/><text:index-entry-tab-stop "
                  'style:type="right" style:leader-char="."/><text:index-entry-page-number/>'
                  "<text:index-entry-link-end/></text:table-of-content-entry-template>" for n in (1, 2))
        + '</text:table-of-content-source><text:index-body><text:index-title text:name="Contents1_Head">'
        + paragraph("Contents") + "</text:index-title>"
        + paragraph("Introduction<text:tab/>1") + paragraph("Details<text:tab/>1")
        + "</text:index-body></text:table-of-content>")
    return fodt(
        toc + heading('<text:bookmark-start text:name="intro"/>Introduction<text:bookmark-end text:name="intro"/>', 1)
        + paragraph('Today is <text:date text:date-value="2026-12-15">2026-12-15</text:date>, page '
                    '<text:page-number text:select-page="current">1</text:page-number> of '
                    "<text:page-count>1</text:page-count>.")
        + heading("Details", 2)
        + paragraph('See <text:bookmark-ref text:reference-format="text" text:ref-name="intro">Introduction'
                    '</text:bookmark-ref> on page <text:bookmark-ref text:reference-format="page" '
                    'text:ref-name="intro">1</text:bookmark-ref>.')
        + paragraph('Visit <text:a xlink:type="simple" xlink:href="https://example.com/report?q=1&amp;r=2">the '
                    'site</text:a> or go <text:a xlink:type="simple" xlink:href="#intro">back up</text:a>.')
        + paragraph('A <text:bookmark text:name="point"/>point bookmark and an author field: '
                    "<text:author-name>Ada</text:author-name>."))


def drawings():
    png = base64.b64encode(tiny_png()).decode()
    picture = (f'<draw:frame draw:name="Picture1" text:anchor-type="as-char" svg:width="1cm" svg:height="1cm">'
               f"<draw:image><office:binary-data>{png}</office:binary-data></draw:image>"
               "<svg:title>Red dot</svg:title><svg:desc>A one-pixel picture</svg:desc></draw:frame>")
    box = ('<draw:frame draw:name="Box1" text:anchor-type="paragraph" svg:width="6cm" svg:height="2cm">'
           f"<draw:text-box>{paragraph('Text inside the frame.')}{paragraph('Its second line.')}"
           "</draw:text-box></draw:frame>")
    return fodt(paragraph(f"A picture {picture} inline.") + paragraph(f"{box}Body text beside a frame.")
                + paragraph("After the drawings."))


def sections():
    return fodt(
        paragraph("First page in portrait.")
        + paragraph("Still portrait, second paragraph.")
        + paragraph("Now the landscape pages.", "ToLandscape")
        + '<text:section text:style-name="Columns" text:name="TwoColumns">'
        + "".join(paragraph(f"Column text {n}.") for n in range(1, 5)) + "</text:section>"
        + paragraph("Back to portrait.", "ToPortrait")
        + paragraph("The end."))


def controls():
    return fodt(
        paragraph('Name: <text:text-input text:description="Full name">Ada Lovelace</text:text-input>.')
        + paragraph('Choice: <text:drop-down text:name="Colour"><text:label text:value="Red"/>'
                    '<text:label text:value="Green" text:current-selected="true"/>Green</text:drop-down>.')
        + paragraph('Control: <loext:content-control loext:alias="Client" loext:tag="client">Acme Ltd'
                    "</loext:content-control> and a box "
                    '<loext:content-control loext:checkbox="true" loext:checked="true" loext:checked-state="☒" '
                    'loext:unchecked-state="☐" loext:tag="agree">☒</loext:content-control>.')
        + paragraph('List: <loext:content-control loext:dropdown="true" loext:tag="size">'
                    '<loext:list-item loext:display-text="Small" loext:value="s"/>'
                    '<loext:list-item loext:display-text="Large" loext:value="l"/>Small</loext:content-control>.')
        + paragraph('Placeholder: <loext:content-control loext:showing-place-holder="true" loext:tag="empty">'
                    "Click here</loext:content-control>."))


def equations():
    mathml = ('<math:math><math:semantics><math:mrow><math:msup><math:mi>x</math:mi><math:mn>2</math:mn>'
              "</math:msup><math:mo>+</math:mo><math:mfrac><math:mn>1</math:mn><math:mi>y</math:mi></math:mfrac>"
              '</math:mrow><math:annotation math:encoding="StarMath 5.0">x^2 + {1} over {y}</math:annotation>'
              "</math:semantics></math:math>")
    formula = (f'<draw:frame draw:name="Formula1" text:anchor-type="as-char" svg:width="2cm" svg:height="1cm">'
               f"<draw:object>{mathml}</draw:object></draw:frame>")
    return fodt(paragraph(f"The sum {formula} closes the line.") + paragraph("After the formula."))


def long_document(sections_count=60, per_section=40):
    parts = []
    for s in range(1, sections_count + 1):
        parts.append(heading(f"Chapter {s}", 1))
        for p in range(1, per_section + 1):
            parts.append(paragraph(f"Chapter {s}, paragraph {p}: " + "lorem ipsum dolor sit amet " * (p % 5 + 1)))
        parts.append(nested_list("Numbers", [f"Point {s}.1", (f"Point {s}.2", [f"Sub {s}.2.1"])]))
    return fodt("".join(parts))


def combined():
    """Features inside one another, where readers meet each other's edges: notes, comments, lists,
    links and tracked changes in table cells, a field in a link, a deletion across paragraphs,
    and a page style with its own first-page and left-page headers."""
    regions = (
        '<text:tracked-changes text:track-changes="true">'
        f'<text:changed-region text:id="cellins"><text:insertion>{change_info()}</text:insertion></text:changed-region>'
        f'<text:changed-region text:id="span"><text:deletion>{change_info("Bo Editor")}'
        f"{paragraph('end of one paragraph')}{paragraph('start of the next ')}</text:deletion></text:changed-region>"
        "</text:tracked-changes>")
    note = ('<text:note text:id="ftn9" text:note-class="footnote"><text:note-citation>1</text:note-citation>'
            f"<text:note-body>{paragraph('A note in a cell.')}</text:note-body></text:note>")
    comment = ('<office:annotation office:name="tc"><dc:creator>Ann Author</dc:creator>'
               f"<dc:date>2026-02-03T04:05:06</dc:date>{paragraph('In a cell.')}</office:annotation>")
    grid = table("Mixed", 2, [
        [cell(paragraph(f"Cell with a note{note}")),
         cell(paragraph(f"Commented {comment}cell words<office:annotation-end office:name=\"tc\"/>"))],
        [cell(nested_list("Bullets", ["in", ("a", ["cell"])])),
         cell(paragraph('Cell <text:change-start text:change-id="cellins"/>added<text:change-end '
                        'text:change-id="cellins"/> and <text:a xlink:type="simple" '
                        'xlink:href="https://example.org/">a <text:page-number text:select-page="current">1'
                        "</text:page-number> link</text:a>."))],
    ])
    body = (paragraph("Opening words.", "FirstPage") + grid
            + '<text:p text:style-name="Standard">Kept words <text:change text:change-id="span"/>kept too.</text:p>'
            + paragraph("Closing words.")
            + paragraph("Unicode: é, 中文, 😀, עברית, and a soft-hyphen\u00adword."))
    return fodt(body, settings=TRACKING_ON, tracked=regions)


def web_page():
    """A web page as the word processor's HTML import reads it: its tables, lists, quotes,
    preformatted text and rules come out in shapes of their own."""
    return """<!DOCTYPE html><html><head><meta charset="utf-8"><title>Web page</title></head><body>
<h1>Web page</h1><h2>Section</h2>
<p>Some <b>bold</b>, <i>italic</i>, <u>underlined</u>, <a href="https://example.com/a?b=c&amp;d">a link</a>,
<a href="#end">a jump</a> and <code>code</code>.</p>
<ol><li>one<ol><li>inner</li></ol></li><li>two</li></ol>
<ul><li>bullet<ul><li>nested bullet</li></ul></li></ul>
<table border="1"><tr><th colspan="2">Head</th></tr><tr><td rowspan="2">a</td><td>b</td></tr>
<tr><td>c<table border="1"><tr><td>nested</td><td>cells</td></tr></table></td></tr></table>
<blockquote>Quoted words.</blockquote><pre>pre  formatted
second line</pre><hr>
<p>Line<br>break &amp; entities &lt;&gt; é</p>
<dl><dt>Term</dt><dd>Definition</dd></dl>
<p><a name="end"></a>The end.</p>
</body></html>"""


# Read with the word processor's HTML import rather than guessed from the file name.
HTML_SOURCES = {"web_page": web_page}

SOURCES = {
    "styles_lists": styles_and_lists,
    "tables": tables,
    "notes": notes,
    "comments": comments,
    "tracked_changes": tracked_changes,
    "fields": fields,
    "drawings": drawings,
    "sections": sections,
    "controls": controls,
    "equations": equations,
    "combined": combined,
    "long_document": long_document,
}


def soffice():
    """The LibreOffice program, or None."""
    for name in ("soffice", "libreoffice"):
        found = shutil.which(name)
        if found:
            return found
    return None


def convert(paths, folder, to, infilter=None):
    """Converts every file of `paths` into `folder` in one run; returns {stem: converted path}
    for those that converted. A private profile keeps runs from sharing (and locking) one."""
    profile = tempfile.mkdtemp(prefix="qmd-lo-profile-")
    reading = [f"--infilter={infilter}"] if infilter else []
    try:
        subprocess.run([soffice(), f"-env:UserInstallation=file://{profile}", "--headless", "--norestore",
                        *reading, "--convert-to", to, "--outdir", folder, *paths],
                       check=True, capture_output=True, timeout=600)
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    extension = to.split(":")[0]
    out = {}
    for path in paths:
        stem = os.path.splitext(os.path.basename(path))[0]
        converted = os.path.join(folder, f"{stem}.{extension}")
        if os.path.exists(converted):
            out[stem] = converted
    return out


def write_sources(folder, sources, extension):
    """Writes the source documents of `sources` into `folder`; returns their paths."""
    paths = []
    for name, build in sources.items():
        path = os.path.join(folder, f"{name}.{extension}")
        with open(path, "w", encoding="utf-8") as f:
            f.write(build())
        paths.append(path)
    return paths


def convert_all(folder, to="docx:MS Word 2007 XML"):
    """Every source converted to `to` in `folder`: {name: converted path}."""
    out = convert(write_sources(folder, SOURCES, "fodt"), folder, to)
    out.update(convert(write_sources(folder, HTML_SOURCES, "html"), folder, to, infilter="HTML (StarWriter)"))
    return out
