// The tables of the plain member types that records of every family hold, lowered here once
// (json/record.hpp declares them).
#include "json/record.hpp"

namespace qmd::json {

#define QMD_JSON_DEFINE_PLAIN_CODEC(T) \
  template <>                          \
  const TypeCodec& codec_of<T>() {     \
    return detail::kPlainCodec<T>;     \
  }
#define QMD_JSON_DEFINE_PLAIN_MEMBER(T)                               \
  template bool detail::member_present<T>(const void*, bool);        \
  template void detail::assign_made_default<T>(void*, void (*)());
QMD_JSON_PLAIN_CODEC_TYPES(QMD_JSON_DEFINE_PLAIN_CODEC)
QMD_JSON_PLAIN_CODEC_TYPES(QMD_JSON_DEFINE_PLAIN_MEMBER)
#undef QMD_JSON_DEFINE_PLAIN_CODEC
#undef QMD_JSON_DEFINE_PLAIN_MEMBER

}  // namespace qmd::json
