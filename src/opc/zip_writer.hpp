// The zip writer of a save: our own, over libdeflate, with every header field fixed so that the
// same parts always give the same archive bytes (for one libdeflate version).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "opc/package_error.hpp"
#include "opc/part_deflate.hpp"
#include "opc/zip_container.hpp"

namespace qmd::opc {

// One part to store, borrowed: the writer copies neither name nor bytes before it deflates them.
// A part kept from a source package names where it lay there: `bytes` are then its stored bytes,
// written as they are under the source's method, size and checksum, so that a part nobody
// changed is neither inflated nor deflated again.
// A part held in pieces (a long part patched in a few places) gives them as `spans`, read one after
// another in place of `bytes`.
// A part changed in a few places from a deflated source entry gives that entry's index too
// (`source_index`), with its stored bytes, what they inflate to and the changes that give `spans`:
// the source's compressed symbols are then kept wherever the text did not change
// (deflate_changed_part).
struct ZipEntryInput {
  std::string_view name;
  std::string_view bytes;
  const StoredLocation* kept = nullptr;
  std::span<const std::string_view> spans;
  const DeflateStreamIndex* source_index = nullptr;
  std::string_view source_stream;
  std::string_view source_text;
  std::span<const PartChange> changes;

  // An entry written from `bytes`, or kept as stored when `kept` is given: the other members
  // stay empty without each call site spelling them out.
  static ZipEntryInput of(std::string_view name, std::string_view bytes, const StoredLocation* kept = nullptr) {
    ZipEntryInput entry;
    entry.name = name;
    entry.bytes = bytes;
    entry.kept = kept;
    return entry;
  }
};

// How the entries' bytes are held: deflated, or stored as they are (cheap to write and read, for
// packages built in bulk, such as from a fuzzer's bytes).
enum class ZipMethod { deflate, store };

// The archive of `entries` in their order, each deflated at level 6 (a long one in pieces on
// several cores, as one stream whatever their number) or stored, under its name
// as passed, dated 1980-01-01 00:00:00, made by Unix with mode 644, without data descriptors,
// extra fields, zip64 or comments; a kept entry keeps its own method (deflate or store) and
// compressed bytes. The whole list is checked first, with the limits and name
// rules that the reader enforces, so a refused list writes nothing. Every failure is a container
// error.
Result<std::string, PackageError> write_zip_package(std::span<const ZipEntryInput> entries,
                                                    const ZipLimits& limits = {},
                                                    ZipMethod method = ZipMethod::deflate);

}  // namespace qmd::opc
