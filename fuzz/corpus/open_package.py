#!/usr/bin/env python3
"""Writes small seed packages for the package-open fuzz target into the folder given as argv[1]."""
import os
import sys
import zipfile

W = b'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
R = b'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
RELS = b'<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
OFFICE = b"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument"


def rels(*items):
    body = b"".join(
        b'<Relationship Id="%s" Type="%s" Target="%s"%s/>'
        % (i, t, target, b' TargetMode="External"' if external else b"")
        for i, t, target, external in items)
    return RELS + body + b"</Relationships>"


def write(path, entries):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            z.writestr(name, data)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    document = (b'<?xml version="1.0" encoding="UTF-8"?><w:document ' + W + b"><w:body>"
                b"<w:p><w:r><w:t>Hello</w:t></w:r></w:p></w:body></w:document>")
    fonts = (b"<w:fonts " + W + b" " + R + b'><w:font w:name="Calibri"><w:family w:val="swiss"/>'
             b'<w:embedBold r:id="rId1" w:subsetted="1"/></w:font></w:fonts>')
    full = [
        ("[Content_Types].xml", b"<Types/>"),
        ("_rels/.rels", rels((b"rId1", OFFICE, b"word/document.xml", False))),
        ("word/document.xml", document),
        ("word/_rels/document.xml.rels",
         rels((b"rId1", b"image", b"media/image1.png", False),
              (b"rId2", b"hyperlink", b"http://example.com", True),
              (b"rId1", b"image", b"media/image2.png", False))),
        ("word/media/image1.png", b"\x89PNG\r\n\x1a\n"),
        ("word/fontTable.xml", fonts),
        ("word/_rels/fontTable.xml.rels", rels((b"rId1", b"font", b"fonts/font1.odttf", False))),
        ("word/fonts/font1.odttf", b"\x00\x01\x00\x00"),
    ]
    def fld(kind):
        return b'<w:r><w:fldChar w:fldCharType="%s"/></w:r>' % kind

    # Fields that run over paragraphs, nest, end inside a table cell and never end, with a
    # paragraph that closes a section between them.
    spanning = (b'<?xml version="1.0" encoding="UTF-8"?><w:document ' + W + b"><w:body>"
                b"<w:p>" + fld(b"begin") + b"<w:r><w:instrText>TOC \\o</w:instrText></w:r>" + fld(b"separate") +
                b"</w:p><w:p>" + fld(b"begin") + b"<w:r><w:instrText>PAGE</w:instrText></w:r>" + fld(b"separate") +
                b"<w:r><w:t>1</w:t></w:r></w:p><w:p><w:pPr><w:sectPr/></w:pPr>" + fld(b"end") + b"</w:p>"
                b"<w:tbl><w:tr><w:tc><w:p><w:r><w:t>x</w:t></w:r>" + fld(b"end") + b"</w:p></w:tc></w:tr></w:tbl>"
                b"<w:p>" + fld(b"begin") + b"</w:p><w:sectPr/></w:body></w:document>")
    seeds = {
        "full.docx": full,
        "spanning_fields.docx": [("_rels/.rels", rels((b"rId1", OFFICE, b"word/document.xml", False))),
                                 ("word/document.xml", spanning)],
        "no_rels.docx": [("word/document.xml", document)],
        "no_main_part.docx": [("_rels/.rels", rels())],
        "main_elsewhere.docx": [("_rels/.rels", rels((b"a", OFFICE, b"/doc/main.xml", False))),
                                ("doc/main.xml", document)],
        "external_main.docx": [("_rels/.rels", rels((b"a", OFFICE, b"word/document.xml", True))),
                               ("word/document.xml", document)],
        "climbing_target.docx": [("_rels/.rels", rels((b"a", OFFICE, b"../../x.xml", False)))],
    }
    for name, entries in seeds.items():
        write(os.path.join(out, name), entries)


if __name__ == "__main__":
    main()
