// The paragraph identities a package already uses, and the marking of paragraphs that repeat
// an identity met earlier in the open.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "docx_model/story_content.hpp"
#include "base/result.hpp"
#include "opc/package_entry.hpp"
#include "opc/package_error.hpp"
#include "opc/zip_container.hpp"
#include "docx_read/paragraph_identity.hpp"

namespace qmd::docx {

// Every valid paraId and paraIdParent value of one XML text, whatever the prefix. The text is
// only tokenized, never built into a tree, so it costs no budget; the walk stops at a DOCTYPE
// or at the first malformed tag and keeps what it found before.
UsedParaIds collect_xml_para_ids(std::string_view xml);

// The union over every entry whose name ends in ".xml", in any case.
UsedParaIds collect_para_ids(const std::vector<opc::PackageEntry>& entries);
// The same over a package kept compressed, each part inflated again in turn and let go; fails
// only when an inflation does.
Result<UsedParaIds, opc::PackageError> collect_para_ids(const opc::StoredPackage& package);

// The identities an open has met so far: open addressing over the 32-bit values, grown by
// doubling, so that the open's pass over every paragraph allocates nothing per paragraph.
class SeenParaIds {
 public:
  // True when `id` was not held yet; it is held afterwards.
  bool insert(uint32_t id);

 private:
  std::vector<uint64_t> slots_;  // id + 1, or 0 when empty
  size_t count_ = 0;
};

// The identities the story readers met, in the order read. The pass that marks repeats changes
// nothing unless some identity was met twice, so an open in which none was skips that walk over
// every paragraph of the model. The readers note each paragraph they read, and every paragraph
// the pass visits is one they read, so no repeat the pass would mark can go unnoticed here.
// Noting appends to a list, which costs the reading no random access into a large table; the
// question is answered once, by a look at whether the list rises (as identities a program wrote
// often do) or else by sorting it.
class ReadParaIds {
 public:
  void note(uint32_t id) { ids_.push_back(id); }
  // Those another list met, as if noted here after these.
  void note_all(const ReadParaIds& other) { ids_.insert(ids_.end(), other.ids_.begin(), other.ids_.end()); }
  bool any_repeated();

 private:
  std::vector<uint32_t> ids_;
};

// Marks repeatedParaId on each paragraph (at any depth) whose valid identity is already in
// `seen`, and adds the others' to it. Only the records on the way to a marked paragraph are
// copied; blocks shared elsewhere stay as they were.
void flag_duplicate_para_ids(std::vector<BlockContent>& blocks, UsedParaIds& seen);
void flag_duplicate_para_ids(std::vector<BlockContent>& blocks, SeenParaIds& seen);

}  // namespace qmd::docx
