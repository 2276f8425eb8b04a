// Parts: a plain struct of members that several records hold alike, each of its members read and
// written under the holding record's own key at its place in that record's order, the array form
// included (unlike json::flatten, which gathers a member's keys in the object and gives up the
// array form).
//
//   struct DocRange { std::optional<int64_t> start, end; };
//   struct Block { std::string name; DocRange range; };
//   template <auto Range>  // a run of fields several descriptions splice in
//   constexpr auto range_fields() { ... }
//   json::record_of<Block>("Block", json::field(&Block::name, "name"),
//       std::tuple(json::part_field(&Block::range, &DocRange::start, "start"),
//                  json::part_field(&Block::range, &DocRange::end, "end")));
#pragma once

#include <string_view>
#include <tuple>

#include "json/record.hpp"

namespace qmd::json {

// A member of the part `part` of R, with the modifiers of a field of its own.
template <class R, class P, class T>
struct PartField {
  using record_type = R;
  using value_type = T;
  static constexpr bool is_flatten = false;

  P R::*part;
  Field<P, T> inner;
  std::string_view key;

  constexpr PartField defaulted() const { return {part, inner.defaulted(), key}; }
  constexpr PartField defaulted(T (*make)()) const { return {part, inner.defaulted(make), key}; }
  constexpr PartField may_be_left_off() const { return {part, inner.may_be_left_off(), key}; }
  constexpr PartField null_when_absent() const { return {part, inner.null_when_absent(), key}; }
};

template <class R, class P, class T>
constexpr PartField<R, P, T> part_field(P R::*part, T P::*member, std::string_view key) {
  return PartField<R, P, T>{part, field(member, key), key};
}

// The part's member's entry, placed from the record that holds the part (found by the lowering
// through the field's namespace).
template <class R, class P, class T>
constexpr FieldEntry seed_entry(const PartField<R, P, T>& f) {
  return detail::seed_entry(f.inner);
}
template <class R, class P, class T>
size_t entry_offset(const PartField<R, P, T>& f) {
  return detail::member_offset(f.part) + detail::member_offset(f.inner.member);
}
template <class R, class P, class T>
constexpr auto maker_of(const PartField<R, P, T>& f) {
  return f.inner.made_by;
}

namespace detail {
template <class G>
inline constexpr bool is_field_run = false;
template <class... F>
inline constexpr bool is_field_run<std::tuple<F...>> = true;

// Takes the groups apart one at a time, the fields gathered so far carried as the class's own
// list: concatenating the runs as tuples cost several seconds in every unit that included a
// record of a couple of dozen members.
template <class R, class... Done>
struct FieldSplicer {
  static constexpr auto splice(std::string_view name, Done... done) { return record<R>(name, done...); }

  template <class G, class... Rest>
  static constexpr auto splice(std::string_view name, Done... done, G group, Rest... rest) {
    if constexpr (is_field_run<G>) {
      return std::apply(
          [&](auto... run) { return FieldSplicer<R, Done..., decltype(run)...>::splice(name, done..., run..., rest...); },
          group);
    } else {
      return FieldSplicer<R, Done..., G>::splice(name, done..., group, rest...);
    }
  }
};
}  // namespace detail

// json::record with runs of fields given as tuples, spliced where they stand.
template <class R, class... G>
constexpr auto record_of(std::string_view name, G... groups) {
  return detail::FieldSplicer<R>::splice(name, groups...);
}

}  // namespace qmd::json
