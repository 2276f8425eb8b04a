// The pass over a part's bytes against the scan of its tree: the same controls (paths, facts,
// paragraph ids, properties keys) wherever the pass answers, and no answer where the reader
// refuses the part or reads it in a way the pass leaves to the tree.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "docx_source/lexical_control_scan.hpp"
#include "docx_source/story_sources.hpp"

namespace qmd::source::lexical_control_scan_test {
namespace {

const std::string kDeclarations =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\""
    " xmlns:x=\"urn:example\"";

std::string document(std::string_view body) {
  return "<w:document" + kDeclarations + "><w:body>" + std::string(body) + "</w:body></w:document>";
}

std::string control(std::string_view content, std::string_view properties = "<w:sdtPr><w:tag w:val=\"t\"/></w:sdtPr>") {
  return "<w:sdt>" + std::string(properties) + "<w:sdtContent>" + std::string(content) + "</w:sdtContent></w:sdt>";
}

std::string run(std::string_view inner = "<w:t>x</w:t>") { return "<w:r>" + std::string(inner) + "</w:r>"; }

std::string para(std::string_view inner, std::string_view id = "00000001") {
  return "<w:p w14:paraId=\"" + std::string(id) + "\">" + std::string(inner) + "</w:p>";
}

std::string deep(size_t levels) {
  std::string open, close;
  for (size_t i = 0; i < levels; ++i) {
    open += "<x:e>";
    close += "</x:e>";
  }
  return open + control(para(run())) + close;
}

TEST(LexicalControlScan, GivesTheTreesScanOrLeavesThePartToIt) {
  struct Row {
    const char* name;
    std::string bytes;
    bool answered;
  };
  const std::vector<Row> rows = {
      {"inline, block, nested and cell controls with paragraph ids",
       document(para(run() + control(run() + control(run("<w:t>n</w:t>")))) + control(para(run()) + para(run(), "00000002")) +
                "<w:tbl><w:tr><w:tc>" + para(control(run())) + "</w:tc></w:tr></w:tbl>"),
       true},
      {"content facts: tracked runs and marks, breaks, fields, tables, names past eight",
       document(control(para("<w:pPr><w:pPrChange/><w:sectPr/><w:rPr><w:ins/></w:rPr></w:pPr>" +
                             run("<w:rPr><w:rPrChange/></w:rPr><w:br/><w:br w:type=\"page\"/><w:delText/><w:drawing/>") +
                             "<w:ins/><w:fldSimple/><w:proofErr/><w:bookmarkStart/><x:a/><x:b/><x:c/><x:d/><x:e/><x:f/>") +
                        run("<w:sym/>") + "<w:tbl/><w:moveTo/><w:customXml/>")),
       true},
      {"the paragraph id of a control outside paragraphs is its content's first paragraph's",
       document(control("<w:bookmarkStart/>" + para(run(), "0000000A") + para(run(), "0000000B")) +
                control("<x:p/>" + para(run(), "0000000C")) + control("<w:p>" + run() + "</w:p>" + para(run()))),
       true},
      {"locks and bindings read the same or differently by the properties reader and the scope",
       document(control(run(), "<w:sdtPr><w:lock w:val=\"sdtLocked\"/><w:lock w:val=\"contentLocked\"/></w:sdtPr>") +
                control(run(), "<w:sdtPr><w:lock/><w:dataBinding/></w:sdtPr>") +
                control(run(), "<w:sdtPr xmlns:v=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                               "<w:lock v:val=\"sdtLocked\"/></w:sdtPr>") +
                control(run(), "<x:sdtPr><w:lock w:val=\"sdtLocked\"/></x:sdtPr><w:sdtPr><w:lock/></w:sdtPr>") +
                control(run(), "<w:sdtPr><x:lock x:val=\"sdtLocked\"/><x:dataBinding/></w:sdtPr>") +
                "<w:sdt xmlns:w=\"urn:other\"><w:sdtPr/><w:sdtContent/></w:sdt>" +
                "<v:sdt xmlns:v=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><v:sdtPr><v:lock/></v:sdtPr>"
                "<v:sdtContent/></v:sdt>"),
       true},
      {"properties written as the capture writes them: references, quotes, empty and spaced elements, the "
       "placeholder flag",
       document(control(run(), "<w:sdtPr ><w:alias w:val='a \"&amp;&lt;&gt;&#x41;&#66; b\t\r\nc'></w:alias>"
                               "<w:tag w:val=\"&apos;x&apos;\" /> <!-- kept out --><?pi ?><w:text>a&amp;b&#xE9;&gt;"
                               "</w:text><w:showingPlcHdr/><w:placeholder><w:docPart w:val=\"p\"/></w:placeholder>"
                               "</w:sdtPr>") +
                control(run()) + "<w:sdt><w:sdtContent/></w:sdt>"),
       true},
      {"a byte-order mark, a declaration, white space and comments around the root",
       "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- c -->" + document(control(run())) + " \n",
       true},
      {"drawings with declarations of their own, a root that is a control",
       document(para(run("<w:pict xmlns:v=\"urn:schemas-microsoft-com:vml\"><v:shape/></w:pict>") + control(run()))),
       true},
      {"the root itself a control", "<w:sdt" + kDeclarations + "><w:sdtPr/><w:sdtContent>" + run() + "</w:sdtContent></w:sdt>",
       true},
      {"elements 245 deep", document(deep(245)), true},
      // Refused by the reader.
      {"mismatched end tag", document(control(run()) + "</w:p>"), false},
      {"unclosed element", "<w:document" + kDeclarations + "><w:body>" + control(run()), false},
      {"duplicate attribute", document(control(run(), "<w:sdtPr><w:tag w:val=\"a\" w:val=\"b\"/></w:sdtPr>")), false},
      {"unknown entity", document(control(run("<w:t>&nbsp;</w:t>"))), false},
      {"character reference to no XML character", document(control(run("<w:t>&#1;</w:t>"))), false},
      {"upper-case hexadecimal reference", document(control(run("<w:t>&#X41;</w:t>"))), false},
      {"text outside the root", document(control(run())) + "tail", false},
      {"a second root", document(control(run())) + "<w:document/>", false},
      {"deeper than the reader's limit", document(deep(260)), false},
      {"a document type", "<!DOCTYPE w:document>" + document(control(run())), false},
      {"'<' in an attribute value", document(control(run(), "<w:sdtPr><w:tag w:val=\"<\"/></w:sdtPr>")), false},
      {"bytes that are not UTF-8", document(control(run("<w:t>\xC3</w:t>"))), false},
      // Read by the reader in ways the pass leaves to the tree.
      {"a bare ampersand", document(control(run("<w:t>a & b</w:t>"))), false},
      {"a bare ampersand in a comment", "<!-- & -->" + document(control(run())), false},
      {"CDATA in the properties", document(control(run(), "<w:sdtPr><w:tag><![CDATA[x]]></w:tag></w:sdtPr>")), false},
      {"a drawing in the properties", document(control(run(), "<w:sdtPr><w:pict/></w:sdtPr>")), false},
      {"a control in the properties of a control",
       document(control(run(), "<w:sdtPr>" + control(run()) + "</w:sdtPr>")), false},
      {"a declaration whose URI holds a reference",
       "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/m&#97;in\"><w:body>" +
           control(run()) + "</w:body></w:document>",
       false},
      {"UTF-16", std::string("\xFF\xFE<\0w\0/\0>\0", 10), false},
      {"a windows-1252 declaration", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>" + document(control(run())), false},
      {"no root", "<!-- nothing -->", false},
  };
  for (const Row& row : rows) {
    const auto lexical = scan_part_controls_lexically(row.bytes);
    EXPECT_EQ(lexical.has_value(), row.answered) << row.name;
    const PartControlScan tree =
        scan_part_controls_as_tree(opc::PackageEntry{"word/document.xml", std::make_shared<const std::string>(row.bytes)});
    if (lexical) {
      EXPECT_TRUE(tree.parsed && !tree.empty) << row.name;
      EXPECT_EQ(*lexical, tree.controls) << row.name;
      EXPECT_FALSE(lexical->empty()) << row.name;
    }
    const PartControlScan scanned =
        scan_part_controls(opc::PackageEntry{"word/document.xml", std::make_shared<const std::string>(row.bytes)});
    EXPECT_EQ(scanned, tree) << row.name;
  }
}

}  // namespace
}  // namespace qmd::source::lexical_control_scan_test
