// Completes the story source map at the end of seeding: reads the parts that hold the stories,
// records their relationships and digests, locates raw XML blocks and comments in the parts'
// XML, and finds every content control there with the facts about its content.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/worker_threads.hpp"
#include "docx_source/part_index.hpp"
#include "docx_source/story_source_map.hpp"
#include "opc/package_entry.hpp"
#include "opc/relationship.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::source {

// The text that pairs a control's w:sdtPr with the control the seeding stored: its XML as the
// open captured it, without the placeholder flag. No element gives the empty text.
std::string control_properties_key(const xml::XmlElement* sdt_properties);

// Enters one relationship of the part `part_path`: an external target as written, an internal
// one resolved against the part, left out when it does not resolve. A later id replaces an
// earlier one.
void add_part_relationship(PartRelationships& relationships, std::string_view part_path, opc::Relationship relationship);

// What the source map reads of a story part before it knows which raw blocks lie in it: whether
// the part's tree could be read, and the WordprocessingML controls that tree holds, each with its
// properties key (control_properties_key of its w:sdtPr).
struct ScannedControl {
  std::vector<uint32_t> element_path;
  ControlFacts facts;
  std::optional<std::string> paragraph_id;
  std::string key;
  friend bool operator==(const ScannedControl&, const ScannedControl&) = default;
};
struct PartControlScan {
  bool parsed = false;
  bool empty = false;  // parsed, and no root
  std::vector<ScannedControl> controls;
  friend bool operator==(const PartControlScan&, const PartControlScan&) = default;
};

// Reads `entry` as build_story_sources reads a story part: under the default limits with a budget
// of its own. The part's bytes are scanned without a tree where scan_part_controls_lexically can
// vouch for the reader; scan_part_controls_as_tree always builds it, and gives the same scan.
PartControlScan scan_part_controls(const opc::PackageEntry& entry);
PartControlScan scan_part_controls_as_tree(const opc::PackageEntry& entry);

// The scans of the story parts that hold "sdtContent", made on a worker thread while the caller
// seeds the stories, so that the source map need not read them after the seeding. Each is what
// scan_part_controls gives: the map built with them is the map built without. With no worker to
// be had the scans are made when first asked for; a worker that failed leaves every part to the
// map.
class PartScansAhead {
 public:
  // Starts the scans of copies of the entries (their bytes shared).
  static std::shared_ptr<PartScansAhead> start(const std::vector<opc::PackageEntry>& parts);
  PartScansAhead(const PartScansAhead&) = delete;
  PartScansAhead& operator=(const PartScansAhead&) = delete;

  // The scan of the part whose bytes `entry` holds, once the worker is done; null when none was
  // made. Waits for the worker the first time.
  const PartControlScan* find(const opc::PackageEntry& entry);

 private:
  explicit PartScansAhead(std::vector<opc::PackageEntry> parts) : parts_(std::move(parts)) {}
  void scan_all();

  std::vector<opc::PackageEntry> parts_;
  std::vector<std::optional<PartControlScan>> scans_;  // by position in parts_
  // Each scanned part's position by its bytes: the map asks once per story part, and a package of
  // many parts must not cost a pass over all of them at each ask.
  std::map<const std::string*, size_t> scanned_by_bytes_;
  bool started_ = false;
  bool waited_ = false;
  bool done_ = false;
  WorkerThread worker_;  // last: joined before the scans it writes go
};

// Never fails: a part that is missing or does not parse leaves only counters behind. Parts are
// matched by name without regard to ASCII case and parsed under the default limits with a budget
// of their own. `extra_raw_blocks` follow the map's own raw blocks; `expected_controls` counts
// the controls of the editing document under each key. A part that `ahead` scanned and whose tree
// no raw block or comment needs is not read again. An entry of null bytes holds no control (its
// holder let the bytes go, `PackagePartIndex::bytes_again`): they are read again through
// `bytes_again` only where a raw block or comment needs the part's tree.
void build_story_sources(StorySourceMap& sources, const std::vector<opc::PackageEntry>& entries,
                         std::vector<RawBlock> extra_raw_blocks,
                         std::map<ControlKey, uint64_t> expected_controls, PartScansAhead* ahead = nullptr,
                         const PartBytesAgain* bytes_again = nullptr);

}  // namespace qmd::source
