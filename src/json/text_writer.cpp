/*
 * Measures or builds compact JSON text by running the shared writer templates over a counting or
 * an appending sink.
 */
#include "json/text_writer.hpp"

#include "json/value_writer.hpp"

namespace qmd::json {

uint64_t string_json_size(std::string_view s) {
  SizeCounter c;
  write_string(c, s);
  return c.count;
}

std::string value_to_text(const Value& v) {
  std::string out;
  TextSink sink{out};
  write_value(sink, v);
  return out;
}

}  // namespace qmd::json
