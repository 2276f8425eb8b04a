// The JSON form of display_list/primitive.hpp: one object per primitive, `kind` first, then the
// kind's keys, then the metadata's, flat. Included only where primitives are written or read.
#pragma once

#include "display_list/primitive.hpp"
#include "display_list/primitive_metadata_json.hpp"
#include "json/record.hpp"

namespace qmd::display {

template <std::same_as<json::type_tag<TextRunPrimitive>> Tag>
constexpr auto describe_json(Tag) {
  using T = json::described_t<Tag>;
  return json::record<T>("TextRunPrimitive",
      json::field(&T::text, "text"),
      json::field(&T::x, "x"),
      json::field(&T::baselineY, "baselineY"),
      json::field(&T::width, "width"),
      json::field(&T::paintClip, "paintClip"),
      json::field(&T::font, "font"),
      json::field(&T::color, "color"),
      json::field(&T::letterSpacing, "letterSpacing"),
      json::field(&T::wordSpacing, "wordSpacing"),
      json::field(&T::rtl, "rtl"),
      json::field(&T::opacity, "opacity"),
      json::field(&T::rotationDeg, "rotationDeg"),
      json::field(&T::horizontalScale, "horizontalScale"),
      json::field(&T::allCaps, "allCaps").defaulted().left_out_when_false(),
      json::field(&T::smallCaps, "smallCaps").defaulted().left_out_when_false(),
      json::field(&T::hidden, "hidden").defaulted().left_out_when_false(),
      json::field(&T::textShadow, "textShadow"),
      json::field(&T::textOutline, "textOutline").defaulted().left_out_when_false(),
      json::field(&T::emphasisMark, "emphasisMark"),
      json::field(&T::textEffect, "textEffect"));
}

template <std::same_as<json::type_tag<PlacedGlyph>> Tag>
constexpr auto describe_json(Tag) {
  using G = json::described_t<Tag>;
  return json::record<G>("PlacedGlyph",
      json::field(&G::id, "id"),
      json::field(&G::x, "x"),
      json::field(&G::y, "y"),
      json::field(&G::cluster, "cluster"),
      json::field(&G::advance, "advance"),
      json::field(&G::logicalOrder, "logicalOrder").may_be_left_off(),
      json::field(&G::bidiLevel, "bidiLevel").may_be_left_off());
}

template <std::same_as<json::type_tag<GlyphRunPrimitive>> Tag>
constexpr auto describe_json(Tag) {
  using G = json::described_t<Tag>;
  return json::record<G>("GlyphRunPrimitive",
      json::field(&G::fontId, "fontId"),
      json::field(&G::size, "size"),
      json::field(&G::color, "color"),
      json::field(&G::text, "text"),
      json::field(&G::glyphs, "glyphs"),
      json::field(&G::paintClip, "paintClip"),
      json::field(&G::wordSpacing, "wordSpacing"),
      json::field(&G::rtl, "rtl"),
      json::field(&G::opacity, "opacity"),
      json::field(&G::rotationDeg, "rotationDeg"),
      json::field(&G::horizontalScale, "horizontalScale"),
      json::field(&G::allCaps, "allCaps").defaulted().left_out_when_false(),
      json::field(&G::smallCaps, "smallCaps").defaulted().left_out_when_false(),
      json::field(&G::hidden, "hidden").defaulted().left_out_when_false(),
      json::field(&G::textShadow, "textShadow"),
      json::field(&G::textOutline, "textOutline").defaulted().left_out_when_false(),
      json::field(&G::emphasisMark, "emphasisMark"),
      json::field(&G::textEffect, "textEffect"));
}

template <std::same_as<json::type_tag<RectPrimitive>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("RectPrimitive",
      json::field(&R::x, "x"), json::field(&R::y, "y"), json::field(&R::w, "w"), json::field(&R::h, "h"),
      json::field(&R::fill, "fill"));
}

template <std::same_as<json::type_tag<LinePrimitive>> Tag>
constexpr auto describe_json(Tag) {
  using L = json::described_t<Tag>;
  return json::record<L>("LinePrimitive",
      json::field(&L::x1, "x1"), json::field(&L::y1, "y1"), json::field(&L::x2, "x2"), json::field(&L::y2, "y2"),
      json::field(&L::strokeWidth, "strokeWidth"),
      json::field(&L::color, "color"),
      json::field(&L::dash, "dash"),
      json::field(&L::role, "role"),
      json::field(&L::borderStyle, "borderStyle"),
      json::field(&L::secondaryColor, "secondaryColor"),
      json::field(&L::opacity, "opacity"),
      json::field(&L::borderOwner, "borderOwner"));
}

template <std::same_as<json::type_tag<ImagePrimitive>> Tag>
constexpr auto describe_json(Tag) {
  using I = json::described_t<Tag>;
  return json::record<I>("ImagePrimitive",
      json::field(&I::relId, "relId"),
      json::field(&I::x, "x"), json::field(&I::y, "y"), json::field(&I::w, "w"), json::field(&I::h, "h"),
      json::field(&I::rotationDeg, "rotationDeg"),
      json::field(&I::opacity, "opacity"),
      json::field(&I::filter, "filter"),
      json::field(&I::decorative, "decorative").defaulted().left_out_when_false(),
      json::field(&I::crop, "crop"),
      json::field(&I::altText, "altText"));
}

template <std::same_as<json::type_tag<ShapePrimitive>> Tag>
constexpr auto describe_json(Tag) {
  using S = json::described_t<Tag>;
  return json::record<S>("ShapePrimitive",
      json::field(&S::x, "x"), json::field(&S::y, "y"), json::field(&S::w, "w"), json::field(&S::h, "h"),
      json::field(&S::geometryPath, "geometryPath"),
      json::field(&S::fill, "fill"),
      json::field(&S::stroke, "stroke"),
      json::field(&S::transform, "transform"),
      json::field(&S::decorative, "decorative").defaulted().left_out_when_false());
}

template <std::same_as<json::type_tag<DecorationKind>> Tag>
constexpr auto describe_json(Tag) {
  using K = json::described_t<Tag>;
  return json::string_enum<K>("DecorationKind",
      {{K::underline, "underline"}, {K::strike, "strike"}, {K::highlight, "highlight"},
       {K::comment_range, "comment-range"}, {K::spell, "spell"}}).empty_map_taken_as_unit_when_buffered();
}

template <std::same_as<json::type_tag<DecorationPrimitive>> Tag>
constexpr auto describe_json(Tag) {
  using D = json::described_t<Tag>;
  return json::record<D>("DecorationPrimitive",
      json::field(&D::deco, "deco"),
      json::field(&D::x, "x"), json::field(&D::y, "y"), json::field(&D::w, "w"), json::field(&D::h, "h"),
      json::field(&D::color, "color"),
      json::field(&D::dashed, "dashed").defaulted().left_out_when_false(),
      json::field(&D::dotted, "dotted").defaulted().left_out_when_false());
}

// Appends one primitive as its compact object.
bool write_primitive(json::ByteSink& sink, const Primitive& primitive);
// Reads one primitive from its buffered value: the tag where it stands, the kind's keys, the
// rest handed to the metadata. A refusal read from a text stands at the end of the object.
json::ReadStatus read_primitive(const json::Content& value, json::ReadContext& ctx, Primitive& out);
// Reads one primitive at the cursor of a text read in one pass. A primitive whose tag comes first,
// as every writer puts it, is read as its members are met, without a buffered copy; any other,
// and any that this way refuses, is read again from its buffered value by read_primitive, so the
// result and every refusal are read_primitive's.
json::ReadStatus read_primitive_text(json::TextCursor& text, json::ReadContext& ctx, Primitive& out);
// A list of primitives at the cursor, each read by read_primitive_text.
json::ReadStatus read_primitive_list_text(json::TextCursor& text, json::ReadContext& ctx, std::vector<Primitive>& out);

}  // namespace qmd::display

namespace qmd::json {

template <>
struct Codec<display::Primitive> {
  static std::string_view expecting() { return "internally tagged enum Primitive"; }
  template <class Sink>
  static bool write(Sink& s, const display::Primitive& v) {
    if constexpr (std::is_same_v<Sink, ByteSink>) {
      return display::write_primitive(s, v);
    } else {
      ByteSink b(s);
      return display::write_primitive(b, v);
    }
  }
  static Value to_value(const display::Primitive& v);
  static ReadStatus read(const Content& c, ReadContext& ctx, display::Primitive& out) {
    return display::read_primitive(c, ctx, out);
  }
};

// A list of primitives read from a text in one pass takes each by read_primitive_text.
template <>
struct Codec<std::vector<display::Primitive>> : ListCodec<std::vector<display::Primitive>> {
  static ReadStatus read_text(TextCursor& text, ReadContext& ctx, std::vector<display::Primitive>& out) {
    return display::read_primitive_list_text(text, ctx, out);
  }
};

}  // namespace qmd::json

// Their codecs are lowered once, in primitive_json.cpp.
#define QMD_PRIMITIVE_JSON_RECORDS(X)                                                              \
  X(::qmd::display::TextRunPrimitive) X(::qmd::display::PlacedGlyph) X(::qmd::display::GlyphRunPrimitive) \
  X(::qmd::display::RectPrimitive) X(::qmd::display::LinePrimitive) X(::qmd::display::ImagePrimitive)     \
  X(::qmd::display::ShapePrimitive) X(::qmd::display::DecorationKind) X(::qmd::display::DecorationPrimitive)
QMD_PRIMITIVE_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
