#!/usr/bin/env python3
"""Seeds for the document seeding fuzz target, written into the folder given as argv[1]: the
packages of the document-views target, and one with notes of a repeated id, a comment range,
a header reached through two ids, content controls and a raw block."""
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


def main():
    runpy.run_path(os.path.join(HERE, "document_views.py"), run_name="__main__")
    with zipfile.ZipFile(os.path.join(sys.argv[1], "sources.docx"), "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in sources_package():
            z.writestr(name, data)


if __name__ == "__main__":
    main()
