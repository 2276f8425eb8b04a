#!/usr/bin/env python3
"""Seeds for the Markdown export target and packages for the engine-side test of every document
read, written into the folder given as argv[1]: the export session's packages (which hold the
package-open and document-view seeds and the packages the Python tests build), python-docx
documents whose texts are Markdown punctuation, with headings, lists, a table and comments, one
whose controls share tags across stories, and tables nested 18 deep."""
import io
import os
import runpy
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import fixture_packages  # noqa: E402

NS = ('xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" '
      'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"')
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"


def p(text):
    return f"<w:p><w:r><w:t xml:space=\"preserve\">{text}</w:t></w:r></w:p>"


def sdt(tag, content):
    return f'<w:sdt><w:sdtPr><w:tag w:val="{tag}"/><w:alias w:val="{tag}!"/></w:sdtPr><w:sdtContent>{content}</w:sdtContent></w:sdt>'


def tagged_controls():
    body = (sdt("name", p("Ann")) + "<w:p>" + sdt("name", "<w:r><w:t>inline</w:t></w:r>") + "</w:p>"
            + "<w:tbl><w:tr><w:tc>" + sdt("cell", p("in a cell")) + "</w:tc></w:tr></w:tbl>"
            + '<w:sectPr><w:headerReference w:type="default" r:id="rId1"/></w:sectPr>')
    rels = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            f'<Relationship Id="rId1" Type="{REL}/header" Target="header1.xml"/></Relationships>')
    return [("word/document.xml", f"<w:document {NS}><w:body>{body}</w:body></w:document>"),
            ("word/_rels/document.xml.rels", rels),
            ("word/header1.xml", f"<w:hdr {NS}>{sdt('name', p('head'))}</w:hdr>")]


def nested_tables(depth):
    inner = p(f"level {depth}")
    for _ in range(depth):
        inner = f"<w:tbl><w:tr><w:tc>{inner}<w:p/></w:tc></w:tr></w:tbl>"
    return [("word/document.xml", f"<w:document {NS}><w:body>{inner}<w:p/></w:body></w:document>")]


def punctuation_document():
    import docx
    made = docx.Document()
    made.add_heading("A *heading* with [brackets]", 1)
    for text in ["# not a heading", "1. not a list", "a_b *c* `d` <e> &f; \\g |h|", "\u00e9\u4e2d\U0001f600"]:
        made.add_paragraph(text)
    made.add_paragraph("listed", style="List Bullet")
    made.add_paragraph("numbered", style="List Number")
    table = made.add_table(rows=2, cols=2)
    table.cell(0, 0).text = "a | b"
    table.cell(1, 1).add_table(rows=1, cols=1).cell(0, 0).text = "nested"
    run = made.add_paragraph("commented ").add_run("words")
    if hasattr(made, "add_comment"):
        made.add_comment(run, text="why", author="Ann")
    out = io.BytesIO()
    made.save(out)
    return out.getvalue()


def main():
    fixture_packages.use_project_python()
    runpy.run_path(os.path.join(HERE, "export_session.py"), run_name="__main__")
    out = sys.argv[1]
    fixture_packages.write_zip(os.path.join(out, "tagged_controls.docx"), tagged_controls())
    fixture_packages.write_zip(os.path.join(out, "nested_tables_18.docx"), nested_tables(18))
    try:
        data = punctuation_document()
    except ImportError:
        return
    with open(os.path.join(out, "punctuation.docx"), "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
