// The footnotes and endnotes parts written from note records, and read back.
#include "docx_write/comment_parts_writer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docx_read/notes_reader.hpp"
#include "docx_write/story_part_writers.hpp"
#include "opc/package_error.hpp"
#include "support/package_entries.hpp"
#include "support/story_reader_state.hpp"

namespace qmd::docx::note_part_writer_test {
namespace {

// The timestamp is fixed, so nothing in the expected text can depend on when the test runs.
SerializerContext context() {
  return new_serializer_context(std::string(64, '0'), "2024-05-01T12:00:00.000Z").value();
}

// The records always carry the type "footnote"; what varies is note_type, which the writer turns
// into w:type.
Note note(double id, std::string note_type) {
  Note n;
  n.type = "footnote";
  n.id = id;
  n.note_type = std::move(note_type);
  return n;
}

// Cuts out what stands between the root's start and end tags. The frame with an empty body ends in
// the end tag, which is the root name plus three characters ("</" and ">"), so for "w:footnotes"
// the body starts 14 bytes before the end of the frame. The surplus of the part's length over the
// frame's is the length of the body.
std::string body_of(const std::string& part, std::string_view root) {
  const std::string frame = standard_part_frame(root, "");
  const size_t open_end = frame.size() - root.size() - 3;
  EXPECT_EQ(part.substr(0, open_end), frame.substr(0, open_end));
  return part.substr(open_end, part.size() - frame.size());
}

TEST(NotePart, StartTagsAndVerbatimCopies) {
  Note bound = note(2, "normal");
  // The ampersand shows that a binding's value is escaped on the way out. The expected text takes
  // the mc:Ignorable piece from ignorable_attribute, so the case pins where it stands: after the
  // id and the namespace.
  bound.custom_root_bindings = {{"xmlns:x", "urn:x&"}, {"mc:Ignorable", "x"}};
  Note verbatim = note(9, "normal");
  // The space before the ">" would be lost if the note were serialized again from its fields, so
  // it proves a plain copy.
  verbatim.verbatim_xml = "<w:footnote w:id=\"9\" ><w:p/></w:footnote>";
  verbatim.content.emplace_back(json::Shared<Paragraph>(Paragraph{}));  // ignored beside the verbatim text
  struct Case {
    const char* name;
    std::vector<Note> notes;
    std::string expected_body;
  };
  const Case cases[] = {
      {"separators first, normal has no type",
       {note(-1, "separator"), note(0, "continuationSeparator"), note(1, "normal")},
       "<w:footnote w:type=\"separator\" w:id=\"-1\"></w:footnote>"
       "<w:footnote w:type=\"continuationSeparator\" w:id=\"0\"></w:footnote>"
       "<w:footnote w:id=\"1\"></w:footnote>"},
      {"type compared exactly and escaped", {note(1, "Normal"), note(2, "a&b")},
       "<w:footnote w:type=\"Normal\" w:id=\"1\"></w:footnote><w:footnote w:type=\"a&amp;b\" w:id=\"2\"></w:footnote>"},
      {"bindings on the note's own start tag", {bound},
       "<w:footnote w:id=\"2\" xmlns:x=\"urn:x&amp;\"" + ignorable_attribute(bound.custom_root_bindings) +
           "></w:footnote>"},
      {"verbatim copied byte for byte", {verbatim}, "<w:footnote w:id=\"9\" ><w:p/></w:footnote>"},
  };
  for (const Case& c : cases) {
    auto ctx = context();
    const auto part = write_note_part(c.notes, "footnote", "footnotes", ctx);
    ASSERT_TRUE(part.ok()) << c.name;
    // body_of compares with a frame the library itself builds; this line pins the head against
    // literal text, with nothing between the declaration and the root tag.
    EXPECT_TRUE(part->starts_with(std::string(kXmlDeclaration) + "<w:footnotes xmlns:wpc=")) << c.name;
    EXPECT_EQ(body_of(*part, "w:footnotes"), c.expected_body) << c.name;
  }
}

TEST(NotePart, RefusedVerbatimFails) {
  // Three ways to be refused: two elements where one note is expected, an endnote offered to the
  // footnotes part, and an element that is never closed.
  for (const char* xml : {"<w:footnote/><w:footnote/>", "<w:endnote w:id=\"1\"/>", "<w:footnote>"}) {
    Note n = note(1, "normal");
    n.verbatim_xml = xml;
    auto ctx = context();
    EXPECT_FALSE(write_note_part({n}, "footnote", "footnotes", ctx).ok()) << xml;
  }
}

TEST(NotePart, ReadBackGivesEqualNotes) {
  Note with_text = note(1, "normal");
  Paragraph p;
  // The qualification is needed: a TEST body is a member of a class derived from testing::Test,
  // whose own member Run would hide the document type.
  docx::Run run;
  run.content.push_back(TextItem{"note text", {}});
  p.content.emplace_back(InlineNode(std::move(run)));
  with_text.content.emplace_back(json::Shared<Paragraph>(std::move(p)));
  const std::vector<Note> notes{note(-1, "separator"), note(0, "continuationSeparator"), with_text};
  auto ctx = context();
  const auto part = write_note_part(notes, "footnote", "footnotes", ctx);
  ASSERT_TRUE(part.ok());
  const std::vector<opc::PackageEntry> entries{testing::package_entry("word/footnotes.xml", *part)};
  testing::StoryReaderState state;
  const auto read = read_notes_part(entries, NoteKind::footnote, state.relationships,
                                    state.context("word/footnotes.xml"));
  ASSERT_TRUE(read.ok()) << opc::package_error_display(read.error());
  // Separator notes count too: the reader returns them beside the ordinary note, in the order
  // written.
  ASSERT_EQ(read->size(), 3u);
  for (size_t k = 0; k < notes.size(); ++k) {
    EXPECT_EQ((*read)[k].id, notes[k].id);
    // The "normal" note is written without w:type, so this also checks that the reader turns a
    // missing type back into "normal".
    EXPECT_EQ((*read)[k].note_type, notes[k].note_type);
  }
  ASSERT_EQ((*read)[2].content.size(), 1u);
  const auto* paragraph = std::get_if<json::Shared<Paragraph>>(&(*read)[2].content[0]);
  ASSERT_NE(paragraph, nullptr);
  ASSERT_EQ((*paragraph)->content.size(), 1u);
}

}  // namespace
}  // namespace qmd::docx::note_part_writer_test
