// A generated document.xml-like part shared by the XML benchmark and its peer: a body of
// paragraphs with the attribute and run structure a word processor writes.
#pragma once

#include <cstdint>
#include <string>

namespace qmd::bench {

// Builds the whole part as one string by appending markup, with a small generator driving ids, run
// counts, formatting and words. The seed is a fixed local, so repeated calls in one build return
// the same text for the same count. Nothing escapes the pieces, so each must already be valid XML.
inline std::string sample_document_xml(size_t paragraphs) {
  static const char* kWords[] = {"the",    "quick", "brown",   "fox",  "jumps", "over", "lazy",
                                 "dog",    "Lorem", "ipsum",   "dolor", "sit",  "amet", "résumé",
                                 "naïve",  "über",  "document", "table", "style", "&amp;"};
  uint32_t seed = 12345;
  auto next = [&seed] {
    // Unsigned arithmetic wraps modulo 2^32, which this generator relies on.
    seed = seed * 1664525u + 1013904223u;
    // The low bits of such a sequence repeat quickly, the lowest merely alternating, so they are
    // dropped before callers take remainders. 24 bits remain.
    return seed >> 8;
  };
  auto hex8 = [&] {
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    // One draw has only 24 bits; the shifted second draw fills the top eight.
    uint32_t v = next() ^ (next() << 8);
    // Lowest nibble first, always eight digits: 0x1234ABCD gives DCBA4321.
    for (int i = 0; i < 8; ++i) s += digits[(v >> (4 * i)) & 15];
    return s;
  };
  std::string x =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
      "<w:document xmlns:wpc=\"http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas\" "
      "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
      "xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
      "xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\" "
      "xmlns:v=\"urn:schemas-microsoft-com:vml\" "
      "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
      "xmlns:w10=\"urn:schemas-microsoft-com:office:word\" "
      "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
      "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\" "
      "mc:Ignorable=\"w14\"><w:body>";
  for (size_t p = 0; p < paragraphs; ++p) {
    x += "<w:p w14:paraId=\"" + hex8() + "\" w14:textId=\"" + hex8() + "\" w:rsidR=\"" + hex8() +
         "\" w:rsidRDefault=\"" + hex8() + "\">";
    x += "<w:pPr><w:pStyle w:val=\"Normal\"/><w:spacing w:after=\"120\" w:line=\"276\" "
         "w:lineRule=\"auto\"/><w:jc w:val=\"both\"/></w:pPr>";
    // One to four runs.
    int runs = 1 + static_cast<int>(next() % 4);
    for (int r = 0; r < runs; ++r) {
      x += "<w:r w:rsidRPr=\"" + hex8() + "\"><w:rPr>";
      if (next() % 2) x += "<w:b/><w:bCs/>";
      if (next() % 3 == 0) x += "<w:i/>";
      x += "<w:rFonts w:ascii=\"Calibri\" w:hAnsi=\"Calibri\"/><w:sz w:val=\"22\"/><w:szCs w:val=\"22\"/></w:rPr>";
      x += "<w:t xml:space=\"preserve\">";
      int words = 3 + static_cast<int>(next() % 12);
      for (int w = 0; w < words; ++w) {
        // The divisor must equal the number of entries in kWords.
        x += kWords[next() % 20];
        x += ' ';
      }
      x += "</w:t></w:r>";
    }
    // Starts at paragraph 0, so 60000 paragraphs give 1200 bookmarks, their ids unique because p
    // is.
    if (p % 50 == 0) x += "<w:bookmarkStart w:id=\"" + std::to_string(p) + "\" w:name=\"_Toc" + hex8() +
                          "\"/><w:bookmarkEnd w:id=\"" + std::to_string(p) + "\"/>";
    x += "</w:p>";
  }
  // Closes the body and root opened before the loop, so zero paragraphs still give a well-formed
  // document.
  x += "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
       "w:bottom=\"1440\" w:left=\"1440\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/>"
       "</w:sectPr></w:body></w:document>";
  return x;
}

}  // namespace qmd::bench
