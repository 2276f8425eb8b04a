// Failures of the shared document, with their messages built in one place.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qmd::crdt {

struct CrdtError {
  enum class Code : uint8_t {
    index_out_of_range,   // an index or range beyond the text
    type_deleted,         // a write through the handle of a removed or replaced nested type
    foreign_handle,       // a handle used with a transaction of another document, or a closed one
    transaction_open,     // a write transaction opened while another one is open
    text_too_long,        // a text would pass 2^32 − 1 units
    bad_relative_position,
  };
  Code code;
  std::string message;
  friend bool operator==(const CrdtError&, const CrdtError&) = default;
};

namespace errors {
// "index {} is outside the text length {}"
CrdtError index_out_of_range(uint64_t index, uint64_t length);
CrdtError type_deleted();
CrdtError foreign_handle();
CrdtError transaction_open();
CrdtError text_too_long();
// "relative position: {}", the detail naming what the decoder met.
CrdtError bad_relative_position(std::string_view detail);
}  // namespace errors

}  // namespace qmd::crdt
