#!/usr/bin/env python3
"""Seeds for the document-views fuzz target, written into the folder given as argv[1]: the
packages of the package-open target, and one whose body reaches every view (sections,
nested tables, a content control, repeated identities, a hyperlink, a field, breaks, a header
and a footer)."""
import os
import runpy
import sys
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import fixture_packages  # noqa: E402

NS = ('xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" '
      'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" '
      'xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml"')
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"


def every_view_package():
    body = (
        '<w:p w14:paraId="00000001"><w:pPr><w:pStyle w:val="Title"/><w:jc w:val="center"/>'
        '</w:pPr><w:r><w:rPr><w:b/><w:i w:val="0"/><w:u w:val="double"/><w:strike/>'
        '<w:sz w:val="21"/><w:rFonts w:ascii="" w:hAnsi="Arial"/><w:color w:val="FF0000"/>'
        '<w:rStyle w:val="Strong"/></w:rPr><w:t>a "q"</w:t><w:tab/><w:br w:type="page"/>'
        '<w:br/></w:r><w:hyperlink r:id="rId9"><w:r><w:t>x</w:t><w:tab/></w:r></w:hyperlink>'
        '<w:fldSimple w:instr="PAGE"><w:r><w:t>1</w:t></w:r></w:fldSimple>'
        '<w:ins w:id="1" w:author="a"><w:r><w:t>hidden</w:t></w:r></w:ins></w:p>'
        '<w:p w14:paraId="00000002"><w:pPr><w:sectPr><w:pgSz w:w="12240" w:h="15840"/>'
        '<w:headerReference w:type="default" r:id="rId1"/></w:sectPr></w:pPr></w:p>'
        '<w:tbl><w:tblGrid><w:gridCol w:w="100"/></w:tblGrid><w:tr><w:tc>'
        '<w:p w14:paraId="00000001"/><w:tbl><w:tr><w:tc><w:p><w:r><w:t>in</w:t></w:r></w:p>'
        '</w:tc><w:tc/></w:tr></w:tbl></w:tc></w:tr></w:tbl>'
        '<w:sdt><w:sdtContent><w:p w14:paraId="00000001"/></w:sdtContent></w:sdt>'
        '<w:sectPr><w:pgSz w:w="15840" w:h="12240" w:orient="landscape"/>'
        '<w:footerReference w:type="default" r:id="rId2"/></w:sectPr>')
    rels = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            f'<Relationship Id="rId1" Type="{REL}/header" Target="header1.xml"/>'
            f'<Relationship Id="rId2" Type="{REL}/footer" Target="footer1.xml"/>'
            f'<Relationship Id="rId9" Type="{REL}/hyperlink" Target="http://e" '
            'TargetMode="External"/></Relationships>')
    return [
        ("word/document.xml", f"<w:document {NS}><w:body>{body}</w:body></w:document>"),
        ("word/_rels/document.xml.rels", rels),
        ("word/header1.xml", f'<w:hdr {NS}><w:p w14:paraId="00000002"/></w:hdr>'),
        ("word/footer1.xml", f"<w:ftr {NS}><w:p><w:r><w:t>f</w:t></w:r></w:p></w:ftr>"),
    ]


def main():
    fixture_packages.use_project_python()
    runpy.run_path(os.path.join(HERE, "open_package.py"), run_name="__main__")
    with zipfile.ZipFile(os.path.join(sys.argv[1], "every_view.docx"), "w",
                         zipfile.ZIP_DEFLATED) as z:
        for name, data in every_view_package():
            z.writestr(name, data)


if __name__ == "__main__":
    main()
