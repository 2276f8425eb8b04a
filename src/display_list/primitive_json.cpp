// The codecs of the primitive kinds, lowered once here, and the primitive's envelope: the tag,
// the kind's own keys and the metadata's in one object.

#include "display_list/primitive_json.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <utility>

#include "base/thread_scratch.hpp"
#include "json/record_text_reader.hpp"

QMD_PRIMITIVE_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)

namespace qmd::display {

namespace {

constexpr std::array<std::string_view, 7> kKindNames = {"text", "glyphRun", "rect", "line", "image", "shape",
                                                         "decoration"};

template <size_t I = 0>
const json::TypeCodec& kind_codec(size_t index) {
  if constexpr (I + 1 < std::variant_size_v<PrimitiveKind>) {
    if (index != I) return kind_codec<I + 1>(index);
  }
  return json::codec_of<typename std::variant_alternative_t<I, PrimitiveKind>::value_type>();
}

template <size_t I = 0>
void* emplace_kind(PrimitiveKind& kind, size_t index) {
  if constexpr (I + 1 < std::variant_size_v<PrimitiveKind>) {
    if (index != I) return emplace_kind<I + 1>(kind, index);
  }
  return &kind.emplace<I>().emplace();
}

json::ReadStatus refuse(const json::ReadContext& ctx, std::string message, size_t end) {
  json::ReadError e{std::move(message), {}};
  if (ctx.mode == json::ReadMode::text) e.position = json::position_of_offset(ctx.text, end);
  return Err<json::ReadError>{std::move(e)};
}

// Which kind the tag names; the refusals of a tag that names none.
Result<size_t, std::string> kind_of(const json::Content& tag) {
  if (tag.kind != json::Content::Kind::string) {
    return Err<std::string>{json::messages::invalid_type(tag.unexpected(), "variant identifier")};
  }
  for (size_t i = 0; i < kKindNames.size(); ++i) {
    if (kKindNames[i] == tag.text) return i;
  }
  return Err<std::string>{json::messages::unknown_variant(tag.text, kKindNames.data(), kKindNames.size())};
}

// The fast twin of read_primitive: a primitive whose tag is its first key, read straight from the
// text. Its refusals are not the exact ones; read_primitive_text answers every one of them by
// reading the value again with read_primitive. The members are read as read_primitive reads
// them, as buffered content: that reads what it reads, and a refusal here costs no position,
// which would be a scan of the text for every primitive refused.
json::ReadStatus read_primitive_in_order(json::TextCursor& text, json::ReadContext& ctx, Primitive& out) {
  const auto refused = [] { return Err<json::ReadError>{json::ReadError{}}; };
  QMD_TRY(text.open());
  json::detail::BufferedScope buffered(ctx);
  json::detail::DepthGuard guard(ctx);
  if (guard.exceeded()) return refused();
  std::string room;
  std::string_view key;
  QMD_TRY_ASSIGN(const bool more, text.next_key(true, room, key));
  if (!more || key != "kind") return refused();
  QMD_TRY(text.colon());
  // A tag that is not a string is refused by the exact reader.
  if (text.skip_ws() != '"') return refused();
  std::string_view name;
  if (text.string_value(room, name)) return refused();
  const auto known = std::find(kKindNames.begin(), kKindNames.end(), name);
  if (known == kKindNames.end()) return refused();
  const auto index = static_cast<size_t>(known - kKindNames.begin());
  // Read in place: a refusal leaves a part read in `out`, which the exact reader then replaces
  // whole or, refusing too, fails the list it was in.
  // Most primitives carry no metadata: the bundle is made when its first key comes.
  std::optional<PrimitiveMetadata> metadata;
  QMD_TRY(json::codec_read_split_members_text(
      text, ctx, "kind", kind_codec(index), emplace_kind(out.kind, index), json::codec_of<PrimitiveMetadata>(),
      &metadata, [](void* holder) -> void* { return &static_cast<std::optional<PrimitiveMetadata>*>(holder)->emplace(); }));
  out.metadata = metadata ? HeldMetadata(std::move(*metadata)) : HeldMetadata();
  return Ok{};
}

}  // namespace

bool write_primitive(json::ByteSink& sink, const Primitive& primitive) {
  const size_t index = primitive.kind.index();
  json::OpenObject<json::ByteSink> object{sink};
  if (std::string* text = sink.text()) {
    // Written as text, the opening and the tag go in one piece (the names need no escape).
    static constexpr std::array<std::string_view, 7> kOpenings = {
        R"({"kind":"text")",  R"({"kind":"glyphRun")", R"({"kind":"rect")",      R"({"kind":"line")",
        R"({"kind":"image")", R"({"kind":"shape")",    R"({"kind":"decoration")"};
    text->append(kOpenings[index]);
    object.has_member = true;
  } else if (!sink.put('{') || !object.key("kind") || !json::write_string(sink, kKindNames[index])) {
    return false;
  }
  const void* fields = std::visit([](const auto& k) -> const void* { return &*k; }, primitive.kind);
  if (!json::codec_write_members(kind_codec(index), object, fields)) return false;
  if (!write_primitive_metadata(primitive.metadata, object)) return false;
  return sink.put('}');
}

json::ReadStatus read_primitive(const json::Content& value, json::ReadContext& ctx, Primitive& out) {
  using Kind = json::Content::Kind;
  if (value.incomplete) return json::detail::interrupted(ctx);
  if (value.kind == Kind::array) {
    if (value.elements.empty()) return refuse(ctx, json::messages::missing_field("kind"), value.end);
    auto index = kind_of(value.elements[0]);
    if (!index.ok()) return refuse(ctx, std::move(index).error(), value.end);
    return refuse(ctx,
                  json::messages::invalid_type(json::Unexpected::of(json::Unexpected::Kind::sequence),
                                               json::codec_expecting(kind_codec(*index))),
                  value.end);
  }
  if (value.kind != Kind::object) return json::detail::type_error(ctx, value, "internally tagged enum Primitive");
  json::detail::DepthGuard guard(ctx);
  if (guard.exceeded()) return refuse(ctx, std::string(json::messages::recursion_limit), value.begin + 1);

  const json::Content* tag = nullptr;
  for (const json::ContentMember& m : value.members) {
    if (m.key != "kind") continue;
    if (tag) return refuse(ctx, json::messages::duplicate_field("kind"), value.end);
    tag = &m.value;
  }
  if (!tag) return refuse(ctx, json::messages::missing_field("kind"), value.end);
  auto index = kind_of(*tag);
  if (!index.ok()) return refuse(ctx, std::move(index).error(), value.end);

  // The kind takes its own keys; every other entry is left, in object order, to the metadata.
  const json::TypeCodec& codec = kind_codec(*index);
  const json::RecordTable& table = *codec.record;
  // Both lists in one room, on the stack for any primitive of ordinary size: own entries from the
  // front, the rest after them.
  const size_t count = value.members.size();
  std::array<const json::ContentMember*, 64> inline_room;
  std::vector<const json::ContentMember*> heap_room;
  const json::ContentMember** room = inline_room.data();
  if (2 * count > inline_room.size()) {
    heap_room.resize(2 * count);
    room = heap_room.data();
  }
  size_t own = 0;
  size_t rest = 0;
  for (const json::ContentMember& m : value.members) {
    if (&m.value == tag) continue;
    if (table.match(m.key) < table.fields.size()) {
      room[own++] = &m;
    } else {
      room[count + rest++] = &m;
    }
  }
  Primitive read;
  auto fields = json::codec_read_members(codec, {room, own}, 0, ctx, emplace_kind(read.kind, *index));
  if (!fields) return refuse(ctx, std::move(fields).error().message, value.end);
  if (rest != 0) {
    auto metadata = read_primitive_metadata({room + count, rest});
    if (!metadata) return refuse(ctx, std::move(metadata).error().message, value.end);
    read.metadata = std::move(*metadata);
  }
  out = std::move(read);
  return Ok{};
}

json::ReadStatus read_primitive_text(json::TextCursor& text, json::ReadContext& ctx, Primitive& out) {
  if (text.skip_ws() == '{') {
    json::TextCursor probe = text;
    const uint64_t steps = ctx.steps;
    if (read_primitive_in_order(probe, ctx, out)) {
      text = probe;
      return Ok{};
    }
    ctx.steps = steps;
  }
  return json::codec_read_parsed_text(json::codec_of<Primitive>(), text, ctx, &out);
}

// The loop of the lists' one-pass reader (json::ListCodec::read_text), its elements read by
// read_primitive_text instead of through the element type's codec, which reads only arrays so.
json::ReadStatus read_primitive_list_text(json::TextCursor& text, json::ReadContext& ctx, std::vector<Primitive>& out) {
  if (text.skip_ws() != '[') {
    return json::read_parsed_text(text, ctx, &out, [](const json::Content& c, json::ReadContext& x, void* o) {
      return json::Codec<std::vector<Primitive>>::read(c, x, *static_cast<std::vector<Primitive>*>(o));
    });
  }
  const size_t begin = text.index();
  QMD_TRY(text.open());
  json::detail::DepthGuard guard(ctx);
  if (guard.exceeded()) return json::detail::fail_at(ctx, std::string(json::messages::recursion_limit), begin + 1);
  // The elements are gathered in the thread's room, kept from one list to the next, and moved
  // once into a list of their exact count: a list grown by doubling would move each about twice
  // and then be cut to its length. A list met while the room is in use is read straight into
  // its own.
  struct Room {
    std::vector<Primitive> elements;
    bool in_use = false;
  };
  // Empties the room however the list ends, giving back more than an ordinary page needs.
  struct Taken {
    Room* room;
    ~Taken() {
      if (!room) return;
      constexpr size_t kKeptRoom = 4096;
      if (room->elements.capacity() > kKeptRoom) {
        std::vector<Primitive>().swap(room->elements);
      } else {
        room->elements.clear();
      }
      room->in_use = false;
    }
  };
  Room& room = thread_scratch<Room>();
  const Taken taken{room.in_use ? nullptr : &room};
  std::vector<Primitive>& into = taken.room ? room.elements : out;
  into.clear();
  room.in_use = true;
  const auto done = [&](json::ReadStatus status) {
    if (status && taken.room) out.assign(std::make_move_iterator(into.begin()), std::make_move_iterator(into.end()));
    return status;
  };
  for (bool first = true;; first = false) {
    auto more = text.next_element(first);
    if (!more) return done(more.take_error());
    if (!*more) return done(Ok{});
    auto r = read_primitive_text(text, ctx, into.emplace_back());
    if (!r) {
      return done(Err<json::ReadError>{json::detail::place_after_member(ctx, std::move(r).error(), text.index(), ']')});
    }
  }
}

}  // namespace qmd::display

namespace qmd::json {

Value Codec<display::Primitive>::to_value(const display::Primitive& v) {
  std::string text;
  TextSink sink{text};
  ByteSink bytes(sink);
  display::write_primitive(bytes, v);
  auto value = parse_value(text);
  return value.ok() ? std::move(*value) : Value();
}

}  // namespace qmd::json
