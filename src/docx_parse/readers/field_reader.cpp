/*
 * Classifies a field instruction by its leading word, matched against a fixed table without regard
 * to ASCII case. The word is cut out first and then compared whole, so switches and arguments
 * after it play no part. The returned view points to static storage, not into the instruction, so
 * it stays valid once the instruction is gone.
 */
#include "docx_parse/readers/field_reader.hpp"

#include <algorithm>
#include <string>

#include "docx_parse/readers/property_values.hpp"

namespace qmd::docx_parse {

namespace {

constexpr std::string_view kUnknownFieldType = "UNKNOWN";

constexpr std::string_view kKnownFieldTypes[] = {
    "PAGE",        "NUMPAGES",     "NUMWORDS",    "NUMCHARS",     "DATE",         "TIME",
    "CREATEDATE",  "SAVEDATE",     "PRINTDATE",   "EDITTIME",     "AUTHOR",       "TITLE",
    "SUBJECT",     "KEYWORDS",     "COMMENTS",    "FILENAME",     "FILESIZE",     "TEMPLATE",
    "REVNUM",      "DOCPROPERTY",  "DOCVARIABLE", "REF",          "PAGEREF",      "NOTEREF",
    "HYPERLINK",   "TOC",          "TOA",         "INDEX",        "SEQ",          "STYLEREF",
    "AUTONUM",     "AUTONUMLGL",   "AUTONUMOUT",  "SECTION",      "SECTIONPAGES", "USERADDRESS",
    "USERNAME",    "USERINITIALS", "FORMTEXT",    "FORMCHECKBOX", "FORMDROPDOWN", "CITATION",
    "BIBLIOGRAPHY", "IF",          "MERGEFIELD",  "NEXT",         "NEXTIF",       "ASK",
    "SET",         "QUOTE",        "INCLUDETEXT", "INCLUDEPICTURE", "SYMBOL",     "ADVANCE"};

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string_view field_type_token(std::string_view instruction) {
  // Trimming both ends leaves the start where skipping leading white space would.
  std::string_view rest = trim_white_space(instruction);
  // Only one backslash is dropped, and no white space after it, so a backslash followed by a space
  // gives UNKNOWN.
  if (!rest.empty() && rest.front() == '\\') rest.remove_prefix(1);
  // An instruction such as "= 1 + 2" ends here, since its first character is not a letter.
  if (rest.empty() || !is_ascii_letter(rest.front())) return kUnknownFieldType;
  size_t n = 1;
  while (n < rest.size() && (is_ascii_letter(rest[n]) || is_ascii_digit(rest[n]))) ++n;
  // No known type is longer than this; a longer word is unknown whatever it says.
  constexpr size_t kLongestKnownType = 14;
  // Bounds the copy below. The limit is the length of INCLUDEPICTURE, so adding a longer name to
  // the table means raising it.
  if (n > kLongestKnownType) return kUnknownFieldType;
  std::string token(rest.substr(0, n));
  for (char& c : token)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  const auto* found = std::find(std::begin(kKnownFieldTypes), std::end(kKnownFieldTypes), token);
  return found == std::end(kKnownFieldTypes) ? kUnknownFieldType : *found;
}

}  // namespace qmd::docx_parse
