// The export session beside the bare writing of the same seeded stories, for each package named
// on the command line (bench/run.py passes the long generated document at 1x, 2x and 4x): the
// seeding, the seeded stories written into a fresh editing document and nothing more, and
// open_editing_session, which writes the same and forms the session's records. Prints per
// package: stories, seeding, bare-write, session and drop milliseconds (best of four rounds, each
// going first in two; every round seeds afresh, since both consume the seeding, and both drop
// it within their time), and the dropping of the bare write's editing document.
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "best_time.hpp"
#include "whole_file.hpp"
#include "docx_read/package_opener.hpp"
#include "docx_source/part_index.hpp"
#include "export_session/export_session.hpp"
#include "export_session/story_writing.hpp"
#include "opc/zip_container.hpp"
#include "raised_limits.hpp"
#include "seeding/document_seeding.hpp"

using namespace qmd;

int main(int argc, char** argv) {
  const opc::ParseLimits limits = raised_limits();
  std::printf("stories seed_ms write_ms session_ms drop_ms\n");
  for (int a = 1; a < argc; ++a) {
    const std::string bytes = read_whole_file(argv[a]);
    auto opened = docx::open_package(bytes, docx::OpenRequest{}, limits);
    if (!opened.ok()) {
      std::fprintf(stderr, "%s does not open\n", argv[a]);
      return 1;
    }
    const source::PackagePartIndex index = source::package_part_index(opc::read_zip_container(bytes).value());
    double seed = 1e300, write = 1e300, session = 1e300, drop = 1e300;
    size_t stories = 0;
    for (int round = 0; round < 4; ++round) {
      auto start = std::chrono::steady_clock::now();
      auto seeded = seeding::seed_document(opened.value().model, &index);
      seed = std::min(seed, seconds_since(start));
      auto again = seeding::seed_document(opened.value().model, &index);
      if (!seeded.ok() || !again.ok()) return 1;
      stories = seeded->context.stories.size();

      auto bare_write = [&](seeding::SeededDocument d) {
        auto bare = std::make_unique<edit::EditingDoc>();
        const auto begin = std::chrono::steady_clock::now();
        auto built = session::build_stories(std::move(d.context.stories));
        if (!built.ok() || !session::write_seeded_stories(*bare, std::move(built.value())).ok()) return false;
        // The session drops what it does not keep of the seeding; so does the bare write.
        { seeding::SeededDocument dropped = std::move(d); }
        write = std::min(write, seconds_since(begin));
        const auto dropping = std::chrono::steady_clock::now();
        bare.reset();
        drop = std::min(drop, seconds_since(dropping));
        return true;
      };
      auto open_session = [&](seeding::SeededDocument d) {
        edit::EditingDoc doc;
        const auto begin = std::chrono::steady_clock::now();
        if (!session::open_editing_session(doc, std::move(d)).ok()) return false;
        session = std::min(session, seconds_since(begin));
        return true;
      };
      // Whichever runs second meets the heap the first left behind: each goes first every
      // other round.
      const bool ok = round % 2 == 0
                          ? bare_write(std::move(seeded.value())) && open_session(std::move(again.value()))
                          : open_session(std::move(seeded.value())) && bare_write(std::move(again.value()));
      if (!ok) return 1;
    }
    std::printf("%zu %.1f %.1f %.1f %.1f\n", stories, seed * 1e3, write * 1e3, session * 1e3, drop * 1e3);
  }
  return 0;
}
