// The bookkeeping parts a save edits, over hostile bytes. The first byte chooses the part: even,
// the rest is a relationships part that is read as records, indexed, looked up, appended to and
// written back, the appended elements placed after the read ones; odd, the rest is a core
// properties part updated as text with the options the byte's bits choose, which may only insert
// or replace its own spans: every other byte stays.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "docx_write/output_part_table.hpp"
#include "docx_write/package_parts_editing.hpp"
#include "docx_write/relationships_part_editing.hpp"
#include "docx_write/save_errors.hpp"
#include "docx_write/xml_writer.hpp"
#include "registry.hpp"

namespace qmd::fuzz::bookkeeping_parts_fuzz {
using namespace qmd::docx;

namespace {

constexpr std::string_view kRelsName = "word/_rels/document.xml.rels";
constexpr std::string_view kClock = "2024-05-01T12:30:00.000Z";

void check(bool condition) {
  if (!condition) std::abort();
}

bool is_utf8(std::string_view bytes) { return !first_utf8_failure(bytes); }

OutputPartTable table_with(std::vector<qmd::opc::PackageEntry>& entries, std::string_view name,
                           std::string_view bytes) {
  entries = {{std::string(name), std::make_shared<const std::string>(bytes)}};
  return OutputPartTable(entries, "word/document.xml", std::string(kRelsName));
}

// `after` is `before` with `inserted` placed (or a span replaced by it) somewhere, every other
// byte kept in order.
bool one_edit(std::string_view before, std::string_view after, std::string_view inserted) {
  for (size_t at = after.find(inserted); at != std::string_view::npos; at = after.find(inserted, at + 1)) {
    if (after.substr(0, at) != before.substr(0, at)) return false;
    const std::string_view rest = after.substr(at + inserted.size());
    if (rest.size() <= before.size() - at && before.ends_with(rest)) return true;
  }
  return false;
}

void relationships(std::string_view bytes) {
  std::vector<qmd::opc::PackageEntry> entries;
  OutputPartTable table = table_with(entries, kRelsName, bytes);
  auto read = load_rels_text(table, kRelsName);
  if (!read.ok()) {
    // A part that does not read is refused by its name and left as it was.
    check(*table.find_part(kRelsName) == bytes);
    return;
  }
  const std::string loaded = std::move(read).value();
  // The records written out read again.
  {
    std::vector<qmd::opc::PackageEntry> again;
    check(load_rels_text(table_with(again, kRelsName, loaded), kRelsName).ok());
  }

  RelsPartIndex index(loaded);
  for (const RelationshipSpans& row : index.rows()) {
    for (const auto& span : {row.id, row.type, row.target, row.target_mode}) {
      if (span) check(span->begin <= span->end && span->end <= loaded.size());
    }
    if (row.id) (void)index.find_id(index.value(*row.id));
    if (row.target) (void)index.find_target_key(target_key(index.value(*row.target)));
  }
  std::string appended;
  auto id = next_relationship_id(index, kRelsName);
  if (id.ok()) {
    index.append_relationship(id.value(), "t", "media/a.png", false);
    appended += index.appended_elements().back();
  }
  index.append_relationship(escape_xml_string(bytes.substr(0, 8)), "t", "x&amp;", true);
  appended += index.appended_elements().back();
  (void)index.find_target_key("media/a.png");

  const auto flushed = flush_rels_part(table, kRelsName, index);
  const std::string_view stored = *table.find_part(kRelsName);
  if (!flushed.ok()) {
    check(!is_utf8(loaded));
    check(stored == bytes);
  } else if (stored != bytes) {
    check(is_utf8(loaded));
    check(stored.size() == loaded.size() + appended.size());
    check(one_edit(loaded, stored, appended));
  }
}

void core_properties(uint8_t options, std::string_view bytes) {
  const bool update_date = options & 2;
  const std::optional<std::string> modified_by =
      options & 4 ? std::optional<std::string>(options & 8 ? "A & <B>" : "") : std::nullopt;
  std::vector<qmd::opc::PackageEntry> entries;
  OutputPartTable table = table_with(entries, kCorePropertiesPart, bytes);
  const auto updated = update_core_properties(update_date, modified_by, table, kClock);
  const std::string_view stored = *table.find_part(kCorePropertiesPart);
  if (!updated.ok()) {
    check((update_date || modified_by) && !is_utf8(bytes));
    check(stored == bytes);
    return;
  }
  if (!update_date && !modified_by) {
    check(stored == bytes);
    return;
  }
  // Each element is either where it was edited, or the text is unchanged by it.
  std::string expected(bytes);
  if (update_date) {
    const std::string element =
        "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">2024-05-01T12:30:00.000Z</dcterms:modified>";
    std::vector<qmd::opc::PackageEntry> step;
    OutputPartTable once = table_with(step, kCorePropertiesPart, expected);
    check(update_core_properties(true, std::nullopt, once, kClock).ok());
    const std::string next(*once.find_part(kCorePropertiesPart));
    check(next == expected || one_edit(expected, next, element));
    expected = next;
  }
  if (modified_by && !modified_by->empty()) {
    const std::string element = "<cp:lastModifiedBy>A &amp; &lt;B&gt;</cp:lastModifiedBy>";
    std::vector<qmd::opc::PackageEntry> step;
    OutputPartTable once = table_with(step, kCorePropertiesPart, expected);
    check(update_core_properties(false, modified_by, once, kClock).ok());
    const std::string next(*once.find_part(kCorePropertiesPart));
    check(next == expected || one_edit(expected, next, element));
    expected = next;
  }
  check(stored == expected);
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 16)) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) {
    core_properties(data[0], bytes);
  } else {
    relationships(bytes);
  }
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::bookkeeping_parts_fuzz
