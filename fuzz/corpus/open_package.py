#!/usr/bin/env python3
"""Writes small seed packages for the package-open fuzz target into the folder given as argv[1],
and the packages the Python tests and the demo build."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fixture_packages  # noqa: E402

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


def main():
    fixture_packages.use_project_python()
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
    V = b'xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office"'
    story_rels = b"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    header = (b"<w:hdr " + W + b" " + R + b" " + V + b"><w:p><w:r><w:pict>"
              b'<v:shape id="PowerPlusWaterMarkObject1" type="#_x0000_t136" fillcolor="silver" '
              b'style="rotation:315;width:400px;height:100pt"><v:fill opacity=".5"/>'
              b'<v:textpath style="font-family:&quot;Calibri&quot;" string="DRAFT"/></v:shape>'
              b"</w:pict></w:r></w:p></w:hdr>")
    picture_header = (b"<w:hdr " + W + b" " + R + b" " + V + b"><w:p><w:r><w:pict>"
                      b'<v:shape id="WordPictureWatermark1" style="width:300pt;height:100pt">'
                      b'<v:imagedata r:id="rId1" gain="19661f"/></v:shape></w:pict></w:r></w:p></w:hdr>')
    footer = b"<w:ftr " + W + b"><w:p><w:r><w:t>Page</w:t></w:r></w:p></w:ftr>"
    footnotes = (b"<w:footnotes " + W + b' xmlns:x="urn:x">'
                 b'<w:footnote w:type="separator" w:id="-1"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>'
                 b'<w:footnote w:type="continuationSeparator" w:id="0"><w:p/></w:footnote>'
                 b'<w:footnote w:id="1"><w:bookmarkStart w:id="0" w:name="b"/><w:p><w:r><x:y/>'
                 b"<w:t>Note</w:t></w:r></w:p><w:bookmarkEnd w:id=\"0\"/></w:footnote></w:footnotes>")
    endnotes = (b"<w:endnotes " + W + b'><w:endnote w:id="1"><w:p><w:r><w:t>End</w:t></w:r></w:p>'
                b"</w:endnote></w:endnotes>")
    stories = [
        ("_rels/.rels", rels((b"rId1", OFFICE, b"word/document.xml", False))),
        ("word/document.xml", document),
        ("word/_rels/document.xml.rels",
         rels((b"rId1", story_rels + b"header", b"header1.xml", False),
              (b"rId2", story_rels + b"header", b"header2.xml", False),
              (b"rId3", story_rels + b"footer", b"footer1.xml", False),
              (b"rId4", story_rels + b"header", b"http://example.com/h.xml", True))),
        ("word/header1.xml", header),
        ("word/header2.xml", picture_header),
        ("word/_rels/header2.xml.rels", rels((b"rId1", b"image", b"media/image1.png", False))),
        ("word/media/image1.png", b"\x89PNG\r\n\x1a\n"),
        ("word/footer1.xml", footer),
        ("word/footnotes.xml", footnotes),
        ("word/endnotes.xml", endnotes),
    ]
    numbered_body = (b'<w:document ' + W + b'><w:body><w:p><w:pPr><w:pStyle w:val="List"/></w:pPr>'
                     b'<w:r><w:rPr><w:rStyle w:val="Em"/></w:rPr><w:t>a</w:t></w:r></w:p>'
                     b'<w:p><w:pPr><w:numPr><w:ilvl w:val="1"/><w:numId w:val="1"/></w:numPr>'
                     b'<w:ind w:left="0"/></w:pPr></w:p></w:body></w:document>')
    styles = (b"<w:styles " + W + b'><w:style w:type="character" w:default="1" w:styleId="Em">'
              b'<w:rPr><w:i/></w:rPr></w:style><w:style w:styleId="List"><w:basedOn w:val="Base"/>'
              b'<w:pPr><w:numPr><w:numId w:val="1"/></w:numPr></w:pPr></w:style>'
              b'<w:style w:styleId="Base"><w:pPr><w:ind w:left="10"/></w:pPr></w:style></w:styles>')
    numbering = (b"<w:numbering " + W + b'><w:abstractNum w:abstractNumId="0">'
                 b'<w:lvl w:ilvl="0"><w:numFmt w:val="bullet"/><w:lvlText w:val="\xef\x82\xb7"/>'
                 b'<w:pPr><w:ind w:left="720" w:hanging="360"/></w:pPr></w:lvl>'
                 b'<w:lvl w:ilvl="1"><w:lvlText w:val="%2."/></w:lvl></w:abstractNum>'
                 b'<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num></w:numbering>')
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
    # A picture, a shape, a group, a chart with its part and one without, a VML rule and a
    # text box whose fallback is a VML picture.
    D = (b'xmlns:wp="urn:wp" xmlns:a="urn:a" xmlns:pic="urn:pic" xmlns:wps="urn:wps" xmlns:wpg="urn:wpg" '
         b'xmlns:c="urn:c" xmlns:mc="urn:mc"')

    def inline(graphic):
        return (b'<w:r><w:drawing><wp:inline><wp:extent cx="9144" cy="4572"/><wp:docPr id="1" name="d"/>'
                b"<a:graphic><a:graphicData>" + graphic + b"</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>")

    shape = (b'<wps:wsp><wps:spPr><a:prstGeom prst="ellipse"/><a:blipFill><a:blip r:embed="rId1"/></a:blipFill>'
             b"</wps:spPr></wps:wsp>")
    text_box = b"<wps:wsp><wps:txbx><w:txbxContent><w:p/></w:txbxContent></wps:txbx></wps:wsp>"
    drawings = (b"<w:document " + W + b" " + R + b" " + V + b" " + D + b"><w:body><w:p>"
                + inline(b'<pic:pic><pic:blipFill><a:blip r:embed="rId1"/></pic:blipFill></pic:pic>')
                + inline(shape) + inline(b"<wpg:wgp><wpg:grpSp>" + shape + b"</wpg:grpSp></wpg:wgp>")
                + inline(b'<c:chart r:id="rId2"/>') + inline(b'<c:chart r:id="rId3"/>')
                + b'<w:r><w:pict><v:rect o:hr="t" o:hrstd="t"/></w:pict></w:r>'
                b"<w:r><mc:AlternateContent><mc:Choice>" + inline(text_box)[5:-6] + b"</mc:Choice><mc:Fallback>"
                b'<w:pict><v:shape style="width:1pt;height:1pt"><v:imagedata r:id="rId1"/></v:shape></w:pict>'
                b"</mc:Fallback></mc:AlternateContent></w:r></w:p></w:body></w:document>")
    chart = (b'<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart"><c:chart><c:plotArea>'
             b'<c:barChart><c:ser><c:val><c:numLit><c:pt idx="0"><c:v>1</c:v></c:pt></c:numLit></c:val></c:ser>'
             b"</c:barChart></c:plotArea></c:chart></c:chartSpace>")
    with_drawings = [
        ("_rels/.rels", rels((b"rId1", OFFICE, b"word/document.xml", False))),
        ("word/document.xml", drawings),
        ("word/_rels/document.xml.rels",
         rels((b"rId1", story_rels + b"image", b"media/image1.png", False),
              (b"rId2", story_rels + b"chart", b"charts/chart1.xml", False),
              (b"rId3", story_rels + b"chart", b"charts/chart9.xml", False))),
        ("word/media/image1.png", b"\x89PNG\r\n\x1a\n"),
        ("word/charts/chart1.xml", chart),
    ]
    # Diagrams: one drawn in its drawing part, one laid out from its data part, one without a
    # data part and one whose layout no fallback stands for.
    G = b'xmlns:dgm="urn:dgm" xmlns:dsp="urn:dsp"'

    def diagram(data_id, layout_id):
        return inline(b'<dgm:relIds r:dm="%s" r:lo="%s"/>' % (data_id, layout_id))

    diagram_document = (b"<w:document " + W + b" " + R + b" " + D + b" " + G + b"><w:body><w:p>"
                        + diagram(b"rId1", b"rId2") + diagram(b"rId3", b"rId4") + diagram(b"rId9", b"rId4")
                        + diagram(b"rId3", b"rId5") + b"</w:p></w:body></w:document>")
    diagram_data = (b"<dgm:dataModel " + G + b' xmlns:a="urn:a"><dgm:ptLst><dgm:pt type="doc"/>'
                    b'<dgm:pt modelId="1"><dgm:t><a:p><a:r><a:t>one</a:t></a:r></a:p></dgm:t></dgm:pt>'
                    b"<dgm:pt><dgm:t><a:p><a:r><a:t>two</a:t></a:r></a:p></dgm:t></dgm:pt></dgm:ptLst>"
                    b'<dgm:cxnLst><dgm:cxn srcId="1" destId="1"/></dgm:cxnLst></dgm:dataModel>')
    diagram_drawing = (b"<dsp:drawing " + G + b' xmlns:a="urn:a"><dsp:spTree><dsp:sp><dsp:nvSpPr>'
                       b'<dsp:cNvPr id="0" name=""/></dsp:nvSpPr><dsp:spPr><a:prstGeom prst="ellipse"/></dsp:spPr>'
                       b"<dsp:txBody><a:p><a:r><a:t>drawn</a:t></a:r></a:p></dsp:txBody></dsp:sp></dsp:spTree></dsp:drawing>")
    with_diagrams = [
        ("_rels/.rels", rels((b"rId1", OFFICE, b"word/document.xml", False))),
        ("word/document.xml", diagram_document),
        ("word/_rels/document.xml.rels",
         rels((b"rId1", story_rels + b"diagramData", b"diagrams/data1.xml", False),
              (b"rId2", story_rels + b"diagramLayout", b"diagrams/layout1.xml", False),
              (b"rId3", story_rels + b"diagramData", b"diagrams/data2.xml", False),
              (b"rId4", story_rels + b"diagramLayout", b"diagrams/layout2.xml", False),
              (b"rId5", story_rels + b"diagramLayout", b"diagrams/layout3.xml", False),
              (b"rId9", story_rels + b"diagramData", b"diagrams/data9.xml", False))),
        ("word/diagrams/data1.xml", diagram_data),
        ("word/diagrams/drawing1.xml", diagram_drawing),
        ("word/diagrams/data2.xml", diagram_data),
        ("word/diagrams/layout2.xml", b'<dgm:layoutDef uniqueId="urn:layout/hierarchy1"/>'),
        ("word/diagrams/layout3.xml", b'<dgm:layoutDef uniqueId="urn:layout/radial1"/>'),
    ]
    # A diagram with its drawing part found through a relationship of its own type..
    DGM = (b'xmlns:dgm="http://schemas.openxmlformats.org/drawingml/2006/diagram" '
           b'xmlns:dsp="http://schemas.microsoft.com/office/drawing/2008/diagram"')
    diagram = (b"<w:document " + W + b" " + R + b" " + D + b" " + DGM + b"><w:body><w:p>"
               + inline(b'<dgm:relIds r:dm="rId4" r:lo="rId5" r:qs="rId6" r:cs="rId7"/>')
               + b"<w:r><w:t>after</w:t></w:r></w:p></w:body></w:document>")
    diagram_data = (b"<dgm:dataModel " + DGM + b' xmlns:a="urn:a"><dgm:ptLst><dgm:pt modelId="0" type="doc"/>'
                    b'<dgm:pt modelId="1"><dgm:t><a:p><a:r><a:t>one</a:t></a:r></a:p></dgm:t></dgm:pt></dgm:ptLst>'
                    b'<dgm:cxnLst><dgm:cxn modelId="2" srcId="0" destId="1"/></dgm:cxnLst></dgm:dataModel>')
    diagram_drawing = (b"<dsp:drawing " + DGM + b' xmlns:a="urn:a"><dsp:spTree><dsp:sp modelId="1">'
                       b'<dsp:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="9144" cy="9144"/></a:xfrm>'
                       b'<a:prstGeom prst="rect"/></dsp:spPr><dsp:txBody><a:p><a:r><a:t>one</a:t></a:r></a:p>'
                       b"</dsp:txBody></dsp:sp></dsp:spTree></dsp:drawing>")
    with_diagram = [
        ("_rels/.rels", rels((b"rId1", OFFICE, b"word/document.xml", False))),
        ("word/document.xml", diagram),
        ("word/_rels/document.xml.rels",
         rels((b"rId4", story_rels + b"diagramData", b"diagrams/data1.xml", False),
              (b"rId5", story_rels + b"diagramLayout", b"diagrams/layout1.xml", False),
              (b"rId8", b"http://schemas.microsoft.com/office/2007/relationships/diagramDrawing",
               b"diagrams/drawing1.xml", False))),
        ("word/diagrams/data1.xml", diagram_data),
        ("word/diagrams/layout1.xml", b'<dgm:layoutDef ' + DGM + b' uniqueId="urn:list"/>'),
        ("word/diagrams/drawing1.xml", diagram_drawing),
    ]
    # A comment thread with the three companion parts, anchored in the body.
    W14 = b'xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml"'
    commented = (b"<w:document " + W + b" " + W14 + b'><w:body><w:p><w:commentRangeStart w:id="1"/>'
                 b'<w:r><w:t>said</w:t></w:r><w:commentRangeEnd w:id="1"/><w:r><w:commentReference w:id="1"/>'
                 b'</w:r><w:r><w:commentReference w:id="2"/></w:r></w:p></w:body></w:document>')
    comments = (b"<w:comments " + W + b" " + W14 + b'><w:comment w:id="1" w:author="Ann" w:initials="A" '
                b'w:date="2024-01-01T00:00:00Z"><w:p w14:paraId="0000000A"><w:r><w:t>first</w:t></w:r></w:p>'
                b'</w:comment><w:comment w:id="2" w:author="Bo"><w:p w14:paraId="0000000B"><w:r><w:t>reply</w:t>'
                b"</w:r></w:p></w:comment></w:comments>")
    comments_extended = (b'<w15:commentsEx xmlns:w15="http://schemas.microsoft.com/office/word/2012/wordml">'
                         b'<w15:commentEx w15:paraId="0000000A" w15:done="0"/>'
                         b'<w15:commentEx w15:paraId="0000000B" w15:paraIdParent="0000000A" w15:done="1"/>'
                         b"</w15:commentsEx>")
    comments_ids = (b'<w16cid:commentsIds xmlns:w16cid="http://schemas.microsoft.com/office/word/2016/wordml/cid">'
                    b'<w16cid:commentId w16cid:paraId="0000000A" w16cid:durableId="0D0D0D0D"/>'
                    b'<w16cid:commentId w16cid:paraId="0000000B" w16cid:durableId="0E0E0E0E"/></w16cid:commentsIds>')
    comments_extensible = (b'<w16cex:commentsExtensible '
                           b'xmlns:w16cex="http://schemas.microsoft.com/office/word/2018/wordml/cex">'
                           b'<w16cex:commentExtensible w16cex:durableId="0D0D0D0D" w16cex:dateUtc="2024-01-01T00:00:00Z"/>'
                           b"</w16cex:commentsExtensible>")
    with_comments = [
        ("_rels/.rels", rels((b"rId1", OFFICE, b"word/document.xml", False))),
        ("word/document.xml", commented),
        ("word/comments.xml", comments),
        ("word/commentsExtended.xml", comments_extended),
        ("word/commentsIds.xml", comments_ids),
        ("word/commentsExtensible.xml", comments_extensible),
    ]
    # Text boxes after a bookmark, nested two deep, and in a table cell.
    boxed = b"<w:p><w:r><w:t>in the box</w:t></w:r></w:p>"
    for _ in range(2):
        boxed = (b'<w:p><w:bookmarkStart w:id="1" w:name="b"/>' + inline(
            b"<wps:wsp><wps:txbx><w:txbxContent>" + boxed + b'</w:txbxContent></wps:txbx><wps:bodyPr vert="vert270" '
            b'anchor="ctr" lIns="91440"><a:normAutofit fontScale="90000"/></wps:bodyPr></wps:wsp>') + b"</w:p>")
    text_boxes = [
        ("_rels/.rels", rels((b"rId1", OFFICE, b"word/document.xml", False))),
        ("word/document.xml", b"<w:document " + W + b" " + R + b" " + D + b"><w:body>" + boxed +
         b"<w:tbl><w:tr><w:tc>" + boxed + b"</w:tc></w:tr></w:tbl></w:body></w:document>"),
    ]
    seeds = {
        "diagrams.docx": with_diagrams,
        "diagram.docx": with_diagram,
        "comments.docx": with_comments,
        "text_boxes.docx": text_boxes,
        "numbered.docx": [("word/document.xml", numbered_body), ("word/styles.xml", styles),
                          ("word/numbering.xml", numbering)],
        "full.docx": full,
        "drawings.docx": with_drawings,
        "stories.docx": stories,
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
        fixture_packages.write_zip(os.path.join(out, name), entries)
    for name, package in fixture_packages.packages().items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(package)


if __name__ == "__main__":
    main()
