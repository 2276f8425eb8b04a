#!/usr/bin/env python3
"""Seeds for the document seeding fuzz target, written into the folder given as argv[1]: the
packages of the document-views target, and one with notes of a repeated id, a comment range,
a header reached through two ids, content controls and a raw block, and one of fields: simple,
complex, nested with a hyperlink in the result, and one whose result runs on over paragraphs;
and one of inline content controls of plain runs, nested, styled, in cells and in block controls,
which the body's seeding reads from the model's records."""
import os
import runpy
import sys
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
NS = ('xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" '
      'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"')
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"


def p(text):
    return f'<w:p><w:r><w:t>{text}</w:t></w:r></w:p>'


def sources_package():
    body = (
        '<w:p><w:commentRangeStart w:id="0"/><w:r><w:t>a</w:t></w:r><w:commentRangeEnd w:id="0"/>'
        '<w:r><w:footnoteReference w:id="1"/></w:r>'
        '<w:sdt><w:sdtPr><w:tag w:val="i"/></w:sdtPr><w:sdtContent><w:r><w:t>i</w:t></w:r>'
        '</w:sdtContent></w:sdt></w:p>'
        '<w:sdt><w:sdtPr><w:tag w:val="b"/></w:sdtPr><w:sdtContent>' + p("b") + '</w:sdtContent></w:sdt>'
        '<x:raw xmlns:x="urn:x"/>'
        '<w:tbl><w:tr><w:tc>' + p("c") + '</w:tc></w:tr></w:tbl>'
        '<w:sectPr><w:headerReference w:type="default" r:id="rId1"/>'
        '<w:headerReference w:type="first" r:id="rId2"/></w:sectPr>')
    rels = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            f'<Relationship Id="rId1" Type="{REL}/header" Target="header1.xml"/>'
            f'<Relationship Id="rId2" Type="{REL}/header" Target="header1.xml"/>'
            f'<Relationship Id="rId3" Type="{REL}/footnotes" Target="footnotes.xml"/>'
            f'<Relationship Id="rId4" Type="{REL}/comments" Target="comments.xml"/>'
            '</Relationships>')
    return [
        ("word/document.xml", f"<w:document {NS}><w:body>{body}</w:body></w:document>"),
        ("word/_rels/document.xml.rels", rels),
        ("word/header1.xml", f'<w:hdr {NS}><w:sdt><w:sdtContent>{p("h")}</w:sdtContent></w:sdt></w:hdr>'),
        ("word/footnotes.xml", f'<w:footnotes {NS}><w:footnote w:id="1">{p("n")}</w:footnote>'
                               f'<w:footnote w:id="1">{p("m")}</w:footnote></w:footnotes>'),
        ("word/comments.xml", f'<w:comments {NS}><w:comment w:id="0">{p("c")}</w:comment></w:comments>'),
    ]


def fields_package():
    def char(kind):
        return f'<w:r><w:fldChar w:fldCharType="{kind}"/></w:r>'

    def instr(text):
        return f'<w:r><w:instrText>{text}</w:instrText></w:r>'

    tabbed = '<w:r><w:t>a</w:t><w:tab/><w:t>b</w:t></w:r>'
    body = (
        '<w:p><w:fldSimple w:instr=" PAGE "><w:r><w:t>3</w:t></w:r></w:fldSimple>'
        f'<w:fldSimple w:instr="DATE" w:dirty="1"/><w:fldSimple w:instr="QUOTE">{tabbed}</w:fldSimple></w:p>'
        f'<w:p>{char("begin")}{instr("REF m")}{char("separate")}'
        '<w:fldSimple w:instr="PAGE"><w:r><w:t>7</w:t></w:r></w:fldSimple><w:r><w:t> or </w:t></w:r>'
        f'<w:hyperlink w:anchor="m"><w:r><w:t>x</w:t></w:r></w:hyperlink>{char("end")}</w:p>'
        f'<w:p>{char("begin")}{instr(" 12 ")}{char("separate")}<w:r><w:t>A</w:t></w:r></w:p>'
        f'{p("B")}<w:p>{char("end")}</w:p>{p("after")}')
    return [("word/document.xml", f"<w:document {NS}><w:body>{body}</w:body></w:document>")]


def controls_package():
    def sdt(props, content):
        return f"<w:sdt><w:sdtPr>{props}</w:sdtPr><w:sdtContent>{content}</w:sdtContent></w:sdt>"

    run = '<w:r><w:rPr><w:b/></w:rPr><w:t>v</w:t><w:tab/></w:r>'
    inline = (sdt('<w:alias w:val="A"/><w:tag w:val="a"/><w:id w:val="3"/><w:lock w:val="sdtLocked"/>'
                  '<w:rPr><w:rFonts w:ascii="Mono"/></w:rPr><w:text w:multiLine="1"/>', run) +
              sdt('<w:tag w:val="d"/><w:dropDownList><w:listItem w:displayText="X" w:value="x"/></w:dropDownList>',
                  run + sdt('<w:tag w:val="n"/>', '<w:r><w:t>n</w:t></w:r>')))
    body = (
        f'<w:p><w:r><w:t>lead</w:t></w:r>{inline}</w:p>'
        f'<w:tbl><w:tr><w:tc><w:p>{inline}</w:p></w:tc></w:tr></w:tbl>'
        + sdt('<w:tag w:val="b"/>', f'<w:p>{inline}</w:p>' + p("b")) + p("after"))
    return [("word/document.xml", f"<w:document {NS}><w:body>{body}</w:body></w:document>")]


def main():
    runpy.run_path(os.path.join(HERE, "document_views.py"), run_name="__main__")
    with zipfile.ZipFile(os.path.join(sys.argv[1], "sources.docx"), "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in sources_package():
            z.writestr(name, data)
    with zipfile.ZipFile(os.path.join(sys.argv[1], "fields.docx"), "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in fields_package():
            z.writestr(name, data)
    with zipfile.ZipFile(os.path.join(sys.argv[1], "controls.docx"), "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in controls_package():
            z.writestr(name, data)


if __name__ == "__main__":
    main()
