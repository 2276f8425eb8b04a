// Pieces of the one-pass record reader (json/record_engine.hpp's codec_read_text) for a reader
// of its own that walks a text the same way: a value parsed whole at the cursor, and an object's
// members split between two records as they are met.
#pragma once

#include <string_view>

#include "json/record_engine.hpp"
#include "json/text_cursor.hpp"

namespace qmd::json {

// The value at the cursor parsed whole, then read as content of the text: the way codec_read_text
// reads every value it does not walk itself.
ReadStatus codec_read_parsed_text(const TypeCodec& t, TextCursor& text, ReadContext& ctx, void* out);

// The rest of an object at the cursor, its opening brace and first member already taken by the
// caller (an internally tagged value's tag, whose key `tag` may not come again): `own`'s keys
// read into `own_out`, the other keys of `extra` into the record `make_extra` makes in
// `extra_holder` when the first of them comes (none made when none comes), any other key's value
// checked and skipped, then the closing brace. Both are records. This is the one-pass member
// reader of record_engine.cpp, read in buffered mode: it serves a fast path only, its refusals
// carry no promise of message or position, and the caller answers them by reading the value
// again with its exact reader.
ReadStatus codec_read_split_members_text(TextCursor& text, ReadContext& ctx, std::string_view tag,
                                         const TypeCodec& own, void* own_out, const TypeCodec& extra,
                                         void* extra_holder, void* (*make_extra)(void* holder));

}  // namespace qmd::json
