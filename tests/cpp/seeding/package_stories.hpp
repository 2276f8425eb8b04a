// A package with every story kind (body with a table, controls, fields, a link, revisions and a
// non-BMP character; a header used twice, a footer, footnotes, comments, styles, numbering and
// fonts), shared by the package seeding tests.
#pragma once

#include <string>
#include <vector>

#include "json/value_writer.hpp"
#include "seeding/document_seeding.hpp"
#include "seeding/story_block_seeding.hpp"
#include "seeding_packages.hpp"

namespace qmd::seeding::testing {


// Builds one package in memory from XML strings and turns the outcome of seeding it into lines of
// text that tests can compare. package() joins the part strings through a relationship table, and
// the ids there must match the r:id values in this body: rId1 to rId3 for the header and footer
// references, rId20 for the link. story_texts() writes the segments of the stories, and
// seeding_readout() starts from those lines and appends the records kept beside them. Both follow
// the order of the containers they read, so a change of order shows as a difference.
inline const std::string kBody =
    R"(<w:p w14:paraId="10000001"><w:pPr><w:pStyle w:val="Heading1"/></w:pPr><w:r><w:t>Title</w:t></w:r></w:p>)"
    R"(<w:p><w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr></w:pPr><w:r><w:t>Item</w:t></w:r></w:p>)"
    R"(<w:p><w:commentRangeStart w:id="0"/><w:r><w:rPr><w:b/></w:rPr><w:t>Noted</w:t></w:r><w:commentRangeEnd w:id="0"/>)"
    R"(<w:r><w:commentReference w:id="0"/></w:r><w:r><w:footnoteReference w:id="1"/></w:r></w:p>)"
    R"(<w:tbl><w:tblGrid><w:gridCol w:w="2000"/><w:gridCol w:w="2000"/></w:tblGrid>)"
    R"(<w:tr><w:tc><w:tcPr><w:gridSpan w:val="2"/></w:tcPr>)" + paragraph("Wide") + "</w:tc></w:tr>"
    R"(<w:tr><w:tc><w:tcPr><w:vMerge w:val="restart"/></w:tcPr>)" + paragraph("A") + "</w:tc><w:tc>" + paragraph("B") +
    "</w:tc></w:tr>"
    R"(<w:tr><w:tc><w:tcPr><w:vMerge/></w:tcPr><w:p/></w:tc><w:tc>)" + paragraph("C") + "</w:tc></w:tr></w:tbl>"
    R"(<w:sdt><w:sdtPr><w:tag w:val="block"/></w:sdtPr><w:sdtContent>)" + paragraph("In control") + "</w:sdtContent></w:sdt>"
    R"(<w:p><w:sdt><w:sdtPr><w:tag w:val="inline"/></w:sdtPr><w:sdtContent><w:r><w:t>inline</w:t></w:r></w:sdtContent></w:sdt>)"
    R"(<w:fldSimple w:instr=" PAGE "><w:r><w:t>1</w:t></w:r></w:fldSimple>)"
    R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText> DATE </w:instrText></w:r>)"
    R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>today</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r>)"
    R"(<w:hyperlink r:id="rId20"><w:r><w:t>link</w:t></w:r></w:hyperlink>)"
    R"(<w:ins w:id="5" w:author="A" w:date="2024-01-01T00:00:00Z"><w:r><w:t>added</w:t></w:r></w:ins>)"
    R"(<w:del w:id="6" w:author="A"><w:r><w:delText>gone</w:delText></w:r></w:del>)"
    "<w:r><w:t>\xF0\x9F\x98\x80</w:t></w:r></w:p>"
    R"(<x:extra xmlns:x="urn:x"><x:y/></x:extra>)"
    R"(<w:p><w:r><w:br w:type="page"/></w:r><w:r><w:t>After the break</w:t></w:r></w:p>)"
    R"(<w:sectPr><w:headerReference w:type="default" r:id="rId1"/><w:headerReference w:type="first" r:id="rId2"/>)"
    R"(<w:footerReference w:type="default" r:id="rId3"/></w:sectPr>)";

// The header's only paragraph sits inside a block control. rId1 and rId2 both lead to this part,
// so the default and the first-page reference in the body share one text.
inline const std::string kHeader =
    story_part("w:hdr", R"(<w:sdt><w:sdtPr><w:tag w:val="h"/></w:sdtPr><w:sdtContent>)" + paragraph("Head") +
                            "</w:sdtContent></w:sdt>");
// Two footnotes carry id 1, "Note" and then "Again", while the body refers to id 1 once. The
// separator entries use -1 and 0, so neither collides with the referenced note.
inline const std::string kFootnotes = story_part(
    "w:footnotes", R"(<w:footnote w:type="separator" w:id="-1"><w:p/></w:footnote>)"
                   R"(<w:footnote w:type="continuationSeparator" w:id="0"><w:p/></w:footnote>)"
                   R"(<w:footnote w:id="1">)" + paragraph("Note") + R"(</w:footnote><w:footnote w:id="1">)" +
                       paragraph("Again") + "</w:footnote>");
// Id 0 must stay equal to the id on the range start, range end and reference around "Noted" in the
// body, or the comment loses its place there.
inline const std::string kComments =
    story_part("w:comments", R"(<w:comment w:id="0" w:author="Ann">)" + paragraph("Why?") + "</w:comment>");
// Heading1 is the style named by the "Title" paragraph, and it builds on Normal, the default
// paragraph style.
inline const std::string kStyles = story_part(
    "w:styles", R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)"
                R"(<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/><w:basedOn w:val="Normal"/>)"
                R"(<w:rPr><w:b/><w:rFonts w:ascii="Georgia"/></w:rPr></w:style>)");
// The "Item" paragraph reaches its bullet in three steps: numId 1 selects this w:num, which points
// to abstract numbering 0, whose level 0 holds the "o" marker and its Symbol font. Renumbering any
// one of them breaks the chain.
inline const std::string kNumbering = story_part(
    "w:numbering", R"(<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:numFmt w:val="bullet"/>)"
                   R"(<w:lvlText w:val="o"/><w:rPr><w:rFonts w:ascii="Symbol"/></w:rPr></w:lvl></w:abstractNum>)"
                   R"(<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)");
// The spaces around Calibri belong to the attribute value, so tidying them away would change the
// input.
inline const std::string kFonts = story_part("w:fonts", R"(<w:font w:name=" Calibri "><w:altName w:val="Carlito"/></w:font>)");

// Each relationship except the hyperlink names a file that needs an entry under word/ in the
// second list. The hyperlink alone sets the fourth value, as its target is an address and not a
// part. The strings above are initialised at run time, so call this from a test body rather than
// from another file's static initialiser.
inline std::string package() {
  return testing::package_bytes(
      kBody,
      {{"rId1", "header", "header1.xml"},
       {"rId2", "header", "header1.xml"},
       {"rId3", "footer", "footer1.xml"},
       {"rId4", "footnotes", "footnotes.xml"},
       {"rId5", "comments", "comments.xml"},
       {"rId6", "styles", "styles.xml"},
       {"rId7", "numbering", "numbering.xml"},
       {"rId8", "fontTable", "fontTable.xml"},
       {"rId20", "hyperlink", "http://example.com/", true}},
      {{"word/header1.xml", kHeader},
       {"word/footer1.xml", story_part("w:ftr", paragraph("Foot"))},
       {"word/footnotes.xml", kFootnotes},
       {"word/comments.xml", kComments},
       {"word/styles.xml", kStyles},
       {"word/numbering.xml", kNumbering},
       {"word/fontTable.xml", kFonts}});
}

inline std::vector<std::string> story_texts(const SeedContext& context) {
  std::vector<std::string> out;
  for (const SeededStory& s : context.stories)
    out.push_back(s.story_id + " " + json::value_to_text(json::Value(segments_to_json(s.segments))));
  return out;
}

// Everything seeding leaves of its stories and their paragraphs, as text.
inline std::vector<std::string> seeding_readout(const SeededDocument& d) {
  std::vector<std::string> out = story_texts(d.context);
  for (const SeededStory& s : d.context.stories)
    for (const RangeGroup& g : s.range_groups)
      for (const StoryRange& r : g.ranges)
        out.push_back(s.story_id + " range " + g.key + " " + std::to_string(r.start) + "-" + std::to_string(r.end));
  // A missing source id prints as "-", and a missing ordinal as 4294967295, which is also how a
  // real ordinal at that limit prints.
  for (const ParagraphRecord& p : d.context.paragraphs)
    out.push_back(p.top_story_id + " paragraph " + p.key + " " + p.source_para_id.value_or("-") + " " +
                  std::to_string(p.source_ordinal.value_or(UINT32_MAX)));
  for (const AnchorRecord& a : d.working_block.anchors)
    out.push_back(a.story_id + " anchor " + a.paragraph_key + " " + std::to_string(a.offset));
  for (const BreakEmbedRecord& b : d.working_block.break_embeds)
    out.push_back(b.story_id + " break " + b.paragraph_key + " " + std::to_string(b.offset));
  for (const RawBlockRecord& r : d.working_block.raw_blocks) out.push_back(r.story_id + " raw " + r.xml);
  // The flag and the index are written with nothing between them: real block 12 gives "112", and a
  // synthetic block 0 gives "00".
  for (const auto& [story, origins] : d.working_block.block_origins)
    for (const BlockOrigin& o : origins) out.push_back(story + " origin " + std::to_string(o.real) + std::to_string(o.index));
  for (const std::string& key : d.working_block.move_keys) out.push_back("move " + key);
  for (const auto& [story, paragraph] : d.context.tracked_run_formatting) out.push_back("tracked " + story + " " + paragraph);
  return out;
}

}  // namespace qmd::seeding::testing
