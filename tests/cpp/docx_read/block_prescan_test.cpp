// A body whose plain blocks are scanned ahead on worker threads must read exactly as on one
// thread: the same records, failures, budget counts and generated identities, wherever the
// segments fall and however far ahead the workers get.
#include "docx_read/block_prescan.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/worker_threads.hpp"
#include "support/main_story_two_ways.hpp"

namespace qmd::docx::block_prescan_test {
namespace {

using qmd::testing::kMainStoryPart;
using qmd::testing::ListDefinitions;
using qmd::testing::MainStoryReading;

constexpr std::string_view kRoot =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
    R"(xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml"><w:body>)";

// Body blocks of every kind the scan meets: plain ones, ones it gives up on early or late, and
// markup whose bytes look like a block's start without being a body child.
const std::vector<std::string_view> kBlocks = {
    R"(<w:p w14:paraId="1A2B3C4D" w14:textId="77777777"><w:r><w:t>plain text</w:t></w:r></w:p>)",
    R"(<w:p><w:pPr><w:pStyle w:val="Listed"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve"> bold </w:t><w:tab/><w:br w:type="page"/></w:r></w:p>)",
    R"(<w:p/>)",
    R"(<w:p ><w:r><w:t>&lt;w:p&gt; as text &amp; a bare & too</w:t></w:r></w:p>)",
    R"(<w:tbl><w:tblGrid><w:gridCol w:w="2000"/><w:gridCol w:w="3000"/></w:tblGrid><w:tr><w:tc><w:tcPr><w:tcW w:w="2000" w:type="dxa"/></w:tcPr><w:p><w:r><w:t>cell one</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>cell two</w:t></w:r></w:p><w:p/></w:tc></w:tr></w:tbl>)",
    R"(<w:tbl><w:tblPr><w:tblW w:w="0" w:type="auto"/></w:tblPr><w:tr><w:tc><w:p><w:r><w:t>table with properties</w:t></w:r></w:p></w:tc></w:tr></w:tbl>)",
    R"(<w:tbl><w:tr><w:tc><w:p><w:r><w:t>outer</w:t></w:r></w:p><w:tbl><w:tr><w:tc><w:p><w:r><w:t>nested</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/></w:tc></w:tr></w:tbl>)",
    R"(<w:tbl><w:tr><w:tc><w:p><w:r><w:t>long table</w:t></w:r></w:p></w:tc></w:tr><w:tr><w:tc><w:p><w:r><w:t>that fails</w:t></w:r></w:p></w:tc></w:tr><w:tr><w:tc><w:p><w:bookmarkStart w:id="3" w:name="late"/><w:r><w:t>late</w:t></w:r><w:bookmarkEnd w:id="3"/></w:p></w:tc></w:tr></w:tbl>)",
    R"(<w:p><w:bookmarkStart w:id="1" w:name="mark"/><w:r><w:t>bookmarked</w:t></w:r><w:bookmarkEnd w:id="1"/></w:p>)",
    R"(<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> PAGE </w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>7</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>)",
    R"(<w:p><w:pPr><w:sectPr><w:pgSz w:w="12240" w:h="15840"/></w:sectPr></w:pPr><w:r><w:t>ends a section</w:t></w:r></w:p>)",
    R"(<w:p><w:r><w:pict><v:shape xmlns:v="urn:schemas-microsoft-com:vml"><v:textbox><w:txbxContent><w:p><w:r><w:t>in a box</w:t></w:r></w:p><w:p /></w:txbxContent></v:textbox></v:shape></w:pict></w:r></w:p>)",
    R"(<w:sdt><w:sdtPr><w:id w:val="5"/></w:sdtPr><w:sdtContent><w:p><w:r><w:t>in a control</w:t></w:r></w:p></w:sdtContent></w:sdt>)",
    R"(<w:p><w:r><w:t><![CDATA[<w:p><w:r><w:t>cdata</w:t></w:r></w:p>]]></w:t></w:r></w:p>)",
    "<!-- <w:p><w:r><w:t>commented out</w:t></w:r></w:p> <w:tbl> -->",
    "<?note <w:p> ?>",
    "\n  \t",
    R"(<w:p><w:r><w:t>text with a line end
inside</w:t></w:r></w:p>)",
    R"(<w:p w:rsidR="00AB12CD"><w:pPr><w:jc w:val="center"/></w:pPr><w:proofErr w:type="spellStart"/><w:r><w:t>centred ü text</w:t></w:r><w:proofErr w:type="spellEnd"/></w:p>)",
};

// A body of `count` blocks drawn from kBlocks, some long enough to span many segments.
std::string generated_part(uint32_t seed, size_t count) {
  std::mt19937 random(seed);
  std::string part(kRoot);
  for (size_t i = 0; i < count; ++i) {
    const size_t pick = random() % (kBlocks.size() + 1);
    if (pick < kBlocks.size()) {
      part += kBlocks[pick];
    } else {
      part += "<w:p><w:r><w:t>";
      part.append(200 + random() % 3000, static_cast<char>('a' + i % 26));
      part += "</w:t></w:r></w:p>";
    }
  }
  return part + R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr></w:body></w:document>)";
}

struct Reading {
  std::string outcome;
  uint64_t events = 0;
  uint64_t text_bytes = 0;
};

Reading read_streamed(std::string_view bytes, const opc::ParseLimits& limits, const BlockPrescanOptions& prescan,
                      const ListDefinitions* lists) {
  MainStoryReading r(limits, lists != nullptr, lists);
  MainStoryStream story(r.context());
  auto tree = parse_part_tree(bytes, kMainStoryPart, r.budget, &r.marks, &story, prescan);
  Reading out;
  out.events = r.budget.xml_events;
  out.text_bytes = r.budget.xml_text_bytes;
  if (!tree.ok()) out.outcome = "xml: " + xml::xml_error_display(tree.error());
  else if (tree->empty()) out.outcome = "empty";
  else out.outcome = r.outcome(std::move(story).finish(tree->root()));
  return out;
}

BlockPrescanOptions one_thread() {
  BlockPrescanOptions o;
  o.workers = 0;
  return o;
}

// Segments from a few bytes (most scans begin inside other elements) to many blocks long.
std::vector<BlockPrescanOptions> threaded_variants() {
  std::vector<BlockPrescanOptions> out;
  for (size_t segment : {size_t{61}, size_t{700}, size_t{8192}})
    for (unsigned workers : {1u, 3u})
      for (size_t ahead : {size_t{1}, size_t{5}}) {
        BlockPrescanOptions o;
        o.min_body_bytes = 0;
        o.segment_bytes = segment;
        o.workers = workers;
        o.segments_ahead = ahead;
        out.push_back(o);
      }
  return out;
}

void expect_same_reads(std::string_view part, const opc::ParseLimits& limits, const ListDefinitions* lists) {
  const std::string expected = read_streamed(part, limits, one_thread(), lists).outcome;
  for (const BlockPrescanOptions& o : threaded_variants()) {
    EXPECT_EQ(read_streamed(part, limits, o, lists).outcome, expected)
        << "segment " << o.segment_bytes << " workers " << o.workers << " ahead " << o.segments_ahead
        << " xml_events " << limits.xml_events << " xml_text_bytes " << limits.xml_text_bytes;
  }
}

TEST(BlockPrescan, ReadsAsOneThreadDoes) {
  static const ListDefinitions lists;
  for (uint32_t seed : {1u, 2u, 3u}) {
    const std::string part = generated_part(seed, 300);
    expect_same_reads(part, opc::ParseLimits{}, nullptr);
    expect_same_reads(part, opc::ParseLimits{}, &lists);
  }
}

// A limit of the XML reader reached in the middle of the body, at a plain block or elsewhere:
// the same failure, after the same blocks.
TEST(BlockPrescan, LimitsFireWhereTheyDoOnOneThread) {
  const std::string part = generated_part(4, 300);
  const Reading whole = read_streamed(part, opc::ParseLimits{}, one_thread(), nullptr);
  ASSERT_EQ(whole.outcome.find("xml:"), std::string::npos) << whole.outcome;
  for (uint64_t part_of : {uint64_t{2}, uint64_t{3}, uint64_t{7}}) {
    for (uint64_t nudge : {uint64_t{0}, uint64_t{1}, uint64_t{5}}) {
      opc::ParseLimits events;
      events.xml_events = whole.events / part_of + nudge;
      expect_same_reads(part, events, nullptr);
      opc::ParseLimits text;
      text.xml_text_bytes = whole.text_bytes / part_of + nudge;
      expect_same_reads(part, text, nullptr);
    }
  }
  // The sink's own limits, and the static ones the workers scan with.
  opc::ParseLimits paragraphs;
  paragraphs.paragraphs = 150;
  expect_same_reads(part, paragraphs, nullptr);
  opc::ParseLimits depth;
  depth.xml_depth = 4;
  expect_same_reads(part, depth, nullptr);
  opc::ParseLimits attributes;
  attributes.attribute_bytes = 20;
  expect_same_reads(part, attributes, nullptr);
}

// The part cut short, or broken late: the reader's failure, whatever the workers scanned past it.
TEST(BlockPrescan, MalformedPartsFailAsOnOneThread) {
  const std::string part = generated_part(5, 200);
  for (size_t cut : {part.size() / 3, part.size() / 2 + 17, part.size() - 40}) {
    expect_same_reads(std::string_view(part).substr(0, cut), opc::ParseLimits{}, nullptr);
  }
  std::string broken = part;
  broken.insert(broken.size() * 3 / 4, "</w:tc>");
  expect_same_reads(broken, opc::ParseLimits{}, nullptr);
}

// Repeated with segments of a few blocks, so that the reader and the workers meet often.
TEST(BlockPrescan, ManyReadsAgree) {
  const std::string part = generated_part(6, 400);
  const std::string expected = read_streamed(part, opc::ParseLimits{}, one_thread(), nullptr).outcome;
  BlockPrescanOptions o;
  o.min_body_bytes = 0;
  o.segment_bytes = 997;
  o.workers = 3;
  o.segments_ahead = 2;
  for (int i = 0; i < 40; ++i) ASSERT_EQ(read_streamed(part, opc::ParseLimits{}, o, nullptr).outcome, expected);
}

// A body of long tables between paragraphs: rows with and without identities and cell
// properties, blank text between some, a nested table, and one table that fails late.
std::string long_tables_part() {
  std::string part(kRoot);
  for (int t = 0; t < 5; ++t) {
    part += "<w:p><w:r><w:t>before table " + std::to_string(t) + "</w:t></w:r></w:p>";
    part += R"(<w:tbl><w:tblGrid><w:gridCol w:w="2000"/><w:gridCol w:w="3000"/></w:tblGrid>)";
    // The last is long enough for its last rows to be built in pieces.
    for (int r = 0; r < (t == 4 ? 6000 : 400); ++r) {
      part += r % 9 == 4 ? "\n  <w:tr>" : "<w:tr>";
      for (int c = 0; c < 2; ++c) {
        part += "<w:tc>";
        if ((r + c) % 5 == 0) part += R"(<w:tcPr><w:tcW w:w="2000" w:type="dxa"/></w:tcPr>)";
        part += r % 7 == 3 ? R"(<w:p w14:paraId="1A2B3C4D">)" : "<w:p>";
        part += "<w:r><w:t>t" + std::to_string(t) + " r" + std::to_string(r) + " c" + std::to_string(c) +
                "</w:t></w:r></w:p>";
        if (t == 1 && r == 200 && c == 1)
          part += "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>nested</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/>";
        if (t == 3 && r == 350 && c == 0) part += R"(<w:p><w:bookmarkStart w:id="1" w:name="late"/></w:p>)";
        part += "</w:tc>";
      }
      part += "</w:tr>";
    }
    part += "</w:tbl>";
  }
  return part + R"(<w:p/><w:sectPr/></w:body></w:document>)";
}

// A long table's rows scanned by the workers, segment by segment, go to be built as the reader's
// scan of the table reaches them: the same records, limits and failures as on one thread.
TEST(BlockPrescan, LongTablesReadAsOneThreadDoes) {
  const std::string part = long_tables_part();
  static const ListDefinitions lists;
  const auto expect_same = [&](std::string_view bytes, const opc::ParseLimits& limits,
                               const ListDefinitions* with = nullptr) {
    const Reading one = read_streamed(bytes, limits, one_thread(), with);
    for (size_t segment : {size_t{700}, size_t{8192}}) {
      for (size_t stretch : {size_t{1}, size_t{3000}, size_t{200000}}) {
        BlockPrescanOptions o;
        o.min_body_bytes = 0;
        o.segment_bytes = segment;
        o.workers = 2;
        o.segments_ahead = 3;
        o.table_stretch_bytes = stretch;
        const Reading threaded = read_streamed(bytes, limits, o, with);
        EXPECT_EQ(threaded.outcome, one.outcome) << segment << " " << stretch;
        EXPECT_EQ(threaded.events, one.events);
        EXPECT_EQ(threaded.text_bytes, one.text_bytes);
      }
    }
    // Long stretches scanned on the reader's thread alone: the last table's last rows are many.
    BlockPrescanOptions alone = one_thread();
    alone.table_stretch_bytes = 400000;
    EXPECT_EQ(read_streamed(bytes, limits, alone, with).outcome, one.outcome);
    return one;
  };
  const Reading whole = expect_same(part, opc::ParseLimits{});
  ASSERT_EQ(whole.outcome.find("xml:"), std::string::npos) << whole.outcome;
  expect_same(part, opc::ParseLimits{}, &lists);  // paragraphs' ordinals and identities recorded
  opc::ParseLimits rows;
  rows.table_rows = 700;
  expect_same(part, rows);
  opc::ParseLimits cells;
  cells.table_cells = 1999;
  expect_same(part, cells);
  opc::ParseLimits events;
  events.xml_events = whole.events / 3;
  expect_same(part, events);
  expect_same(std::string_view(part).substr(0, part.size() / 2), opc::ParseLimits{});
}

// The reader finds each block of a segment the workers reached already scanned, as it would
// have scanned it; the first segment, where the reader already is, is its own.
TEST(BlockPrescan, OffersTheBlocksItScanned) {
  std::string body;
  std::vector<size_t> starts;
  for (int i = 0; i < 200; ++i) {
    starts.push_back(body.size());
    body += i % 7 == 3 ? "<w:p><w:bookmarkStart w:id=\"1\" w:name=\"b\"/></w:p>"
                       : "<w:p><w:r><w:t>paragraph " + std::to_string(i) + "</w:t></w:r></w:p>";
  }
  // The wait below sees a worker at the last segment, not that segment's end: a segment of
  // blocks nobody takes comes last, so every block taken is in a segment scanned whole.
  const size_t segment_bytes = 512;
  while (body.size() - starts.back() < 2 * segment_bytes) body += "<w:p><w:r><w:t>after</w:t></w:r></w:p>";
  body += "</w:body></w:document>";
  const opc::ParseLimits limits;
  const xml::XmlBudget unspent(limits);
  BlockPrescanOptions o;
  o.min_body_bytes = 0;
  o.segment_bytes = segment_bytes;
  o.workers = 2;
  o.segments_ahead = 1000;
  // With one usable core no worker starts, and nothing would ever scan ahead of the reader.
  if (usable_cores() < 2) GTEST_SKIP() << "no core for a worker beside the reader";
  BlockPrescan prescan(body, 2, limits, o);
  // Once every segment before the last is scanned, a worker reads from the last one's start at most.
  // Bounded, so that a worker that never comes fails the test instead of hanging it.
  const char* last_segment = body.data() + body.size() / o.segment_bytes * o.segment_bytes;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (prescan.first_byte_in_use() != last_segment) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the workers never reached the last segment";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  PlainBlock taken, scanned;
  for (size_t i = 0; i < starts.size(); ++i) {
    const std::string_view rest = std::string_view(body).substr(starts[i]);
    const bool plain = scan_plain_block(rest, 2, unspent, scanned);
    const PrescannedBlock found = prescan.take(rest, 2, taken);
    if (starts[i] < o.segment_bytes) {
      EXPECT_EQ(found, PrescannedBlock::unknown);
    } else if (!plain) {
      EXPECT_EQ(found, PrescannedBlock::not_plain) << i;
    } else {
      ASSERT_EQ(found, PrescannedBlock::plain) << i;
      EXPECT_EQ(taken.length, scanned.length);
      EXPECT_EQ(taken.events, scanned.events);
      EXPECT_EQ(std::string_view(taken.texts.data(), taken.texts.size()),
                std::string_view(scanned.texts.data(), scanned.texts.size()));
    }
  }
  // At another depth, and past its own scans' end, it knows nothing.
  EXPECT_EQ(prescan.take(std::string_view(body).substr(body.size() - 22), 3, taken), PrescannedBlock::unknown);
  EXPECT_EQ(prescan.take(std::string_view(body).substr(body.size() - 10), 2, taken), PrescannedBlock::unknown);
}

}  // namespace
}  // namespace qmd::docx::block_prescan_test

