/*
 * Builds each CrdtError from its code and message, putting the numbers or the detail it is given
 * into the text.
 */
#include "crdt/error.hpp"

namespace qmd::crdt::errors {

using Code = CrdtError::Code;

CrdtError index_out_of_range(uint64_t index, uint64_t length) {
  return {Code::index_out_of_range,
          "index " + std::to_string(index) + " is outside the text length " + std::to_string(length)};
}

CrdtError type_deleted() { return {Code::type_deleted, "the shared type was deleted"}; }

CrdtError foreign_handle() {
  return {Code::foreign_handle, "the handle does not belong to the document of an open transaction"};
}

CrdtError transaction_open() { return {Code::transaction_open, "a write transaction is already open"}; }

// The limit is the largest uint32_t, the type that counts a text's units.
CrdtError text_too_long() { return {Code::text_too_long, "a text may hold at most 4294967295 units"}; }

// The detail is copied, so its view need only last for the call.
CrdtError bad_relative_position(std::string_view detail) {
  return {Code::bad_relative_position, "relative position: " + std::string(detail)};
}

}  // namespace qmd::crdt::errors
