// The save's zip writer over the parts of a large package: a 16 MB main part of repetitive
// markup, 4 MB of incompressible media and 300 small parts. Writes the archive it made to the
// file it is given, so that bench/run.py can time Python's zipfile (zlib at the same level) on
// the very same parts; prints "input_mb <x> mb_per_s <y> archive_bytes <n>".
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "best_time.hpp"
#include "opc/zip_writer.hpp"

namespace {

std::string main_part(size_t target, std::mt19937_64& rng) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:document><w:body>";
  const char* words[] = {"the", "document", "of", "record", "save", "paragraph", "table", "zip"};
  while (out.size() < target) {
    out += "<w:p w14:paraId=\"";
    char id[9];
    std::snprintf(id, sizeof id, "%08X", static_cast<unsigned>(rng() & 0x7FFFFFFF));
    out += id;
    out += "\"><w:r><w:rPr><w:b/><w:sz w:val=\"24\"/></w:rPr><w:t xml:space=\"preserve\">";
    for (int k = 0; k < 12; ++k) out.append(words[rng() % 8]).push_back(' ');
    out += "</w:t></w:r></w:p>";
  }
  return out + "</w:body></w:document>";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <archive_out>\n", argv[0]);
    return 2;
  }
  std::mt19937_64 rng(20261215);
  std::vector<std::pair<std::string, std::string>> parts;
  parts.emplace_back("[Content_Types].xml", "<Types></Types>");
  parts.emplace_back("word/document.xml", main_part(16u << 20, rng));
  for (int i = 0; i < 4; ++i) {
    std::string media(1u << 20, '\0');
    for (char& c : media) c = static_cast<char>(rng());
    parts.emplace_back("word/media/image" + std::to_string(i) + ".png", std::move(media));
  }
  for (int i = 0; i < 300; ++i) parts.emplace_back("word/part" + std::to_string(i) + ".xml", main_part(2000, rng));

  std::vector<qmd::opc::ZipEntryInput> entries;
  size_t total = 0;
  for (const auto& [name, bytes] : parts) {
    entries.push_back({name, bytes});
    total += bytes.size();
  }
  std::string archive;
  const double seconds = best_seconds(3, [&] { archive = qmd::opc::write_zip_package(entries).value(); });
  std::ofstream(argv[1], std::ios::binary).write(archive.data(), static_cast<std::streamsize>(archive.size()));
  std::printf("input_mb %.1f mb_per_s %.1f archive_bytes %zu\n", total / 1e6, total / 1e6 / seconds, archive.size());
  return 0;
}
