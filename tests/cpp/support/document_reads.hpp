// Every read a Document offers of its content as data, on one opened document, checked as a
// whole: the structured export and its Markdown in the three revision views (the body alone and
// every story), the Markdown export against the rendering of the export's own text, the content
// controls listed and found again by tag; and, once per document, every one of these answered
// byte for byte the same when asked again, and each export cut by its block limit the uncut
// export's beginning. Shared by the engine-side robustness test and the export_markdown fuzz target.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "docx_document/content_control_listing.hpp"
#include "docx_document/markdown_rendering.hpp"
#include "docx_document/opened_document.hpp"
#include "docx_document/structured_export_call.hpp"
#include "json/content.hpp"
#include "seeding/json_lookup.hpp"

namespace qmd::testing {

inline constexpr std::array<structured::RevisionView, 3> kRevisionViews{
    structured::RevisionView::accepted, structured::RevisionView::original, structured::RevisionView::markup};
inline const std::vector<structured::StoryCategory> kEveryStory{
    structured::StoryCategory::body,      structured::StoryCategory::headers,  structured::StoryCategory::footers,
    structured::StoryCategory::footnotes, structured::StoryCategory::endnotes, structured::StoryCategory::comments};

// Finding controls again is a check, not a load test: a package of many tags tries this many.
inline constexpr size_t kTagsFoundAgain = 32;

inline bool is_refusal(const document::EngineError& e) {
  return std::holds_alternative<document::engine_error::ExportRefused>(e.kind);
}

// The engine's answers to the calls already made of one document, each call made once: the reads
// below and the invariant checks ask many of the same (both exports of one request, the listing of
// every story and its tags found again), and under the sanitizers a call made again was a good
// part of a package's time. The answers asked again to compare with are never kept.
class EngineAnswers {
 public:
  using Answer = Result<std::string, document::EngineError>;

  explicit EngineAnswers(const document::OpenedDocument& doc) : doc_(doc) {}
  EngineAnswers(const EngineAnswers&) = delete;
  EngineAnswers& operator=(const EngineAnswers&) = delete;

  const document::OpenedDocument& doc() const { return doc_; }

  const Answer& structured(const structured_export::ExportRequest& request) {
    return export_answer(request, false);
  }
  const Answer& markdown(const structured_export::ExportRequest& request) { return export_answer(request, true); }

  const Answer& listing(const listing::ListingOptions& options, const listing::ContentControlQuery* query) {
    for (const Listed& listed : listings_) {
      if (listed.options.stories == options.stories && listed.options.max_controls == options.max_controls &&
          listed.options.max_bytes == options.max_bytes && listed.query.has_value() == (query != nullptr) &&
          (!query || static_cast<const listing::ContentControlQuery::variant&>(*listed.query) == *query))
        return listed.answer;
    }
    std::optional<listing::ContentControlQuery> kept;
    if (query) kept = *query;
    listings_.push_back({options, std::move(kept), document::list_document_controls(doc_, options, query)});
    return listings_.back().answer;
  }

 private:
  struct Exported {
    structured_export::ExportRequest request;
    bool markdown;
    Answer answer;
  };
  struct Listed {
    listing::ListingOptions options;
    std::optional<listing::ContentControlQuery> query;
    Answer answer;
  };

  static bool same_request(const structured_export::ExportRequest& a, const structured_export::ExportRequest& b) {
    return a.stories == b.stories && a.max_blocks == b.max_blocks && a.max_bytes == b.max_bytes &&
           a.revision_view == b.revision_view && a.include_formatting == b.include_formatting;
  }

  const Answer& export_answer(const structured_export::ExportRequest& request, bool markdown) {
    for (const Exported& exported : exports_) {
      if (exported.markdown == markdown && same_request(exported.request, request)) return exported.answer;
    }
    exports_.push_back({request, markdown,
                        markdown ? document::export_markdown(doc_, request) : document::export_structured(doc_, request)});
    return exports_.back().answer;
  }

  const document::OpenedDocument& doc_;
  // A deque, so that an answer handed out stays where it is as others are added.
  std::deque<Exported> exports_;
  std::deque<Listed> listings_;
};

// What one export request shows wrong, empty when nothing: a failure other than a documented
// refusal, two exports refused differently, a text over the byte limit, or a Markdown export
// that differs from the rendering of the export's text (unless that text nests past the
// structured reader's bound, which only the Markdown export, reading no text, gets past).
inline std::string export_problem(EngineAnswers& answers, const structured_export::ExportRequest& request) {
  const uint32_t max_bytes = request.max_bytes.value_or(8388608);
  const EngineAnswers::Answer& structured_text = answers.structured(request);
  const EngineAnswers::Answer& markdown_text = answers.markdown(request);
  if (!structured_text.ok() || !markdown_text.ok()) {
    if (structured_text.ok() || markdown_text.ok()) return "only one of the two exports failed";
    if (!is_refusal(structured_text.error())) return "export failed: " + document::engine_error_display(structured_text.error());
    if (document::engine_error_display(structured_text.error()) != document::engine_error_display(markdown_text.error()))
      return "the two exports were refused differently";
    return "";
  }
  if (structured_text.value().size() > max_bytes) return "the export is over its byte limit";
  auto content = document::read_markdown_content(structured_text.value());
  if (!content.ok()) {
    const std::string message = document::engine_error_display(content.error());
    if (message.find("recursion limit exceeded") == std::string::npos) return "the export does not read back: " + message;
    return "";
  }
  auto rendered = document::render_markdown(content.value(), max_bytes);
  if (!rendered.ok()) return "the export's text does not render: " + document::engine_error_display(rendered.error());
  const std::string& markdown = rendered.value().markdown;
  if (markdown.size() > max_bytes) return "the Markdown is over its byte limit";
  if (!markdown.empty() && (markdown.back() != '\n' || (markdown.size() > 1 && markdown[markdown.size() - 2] == '\n')))
    return "the Markdown does not end in one line feed";
  if (document::markdown_result_json(rendered.value()) != markdown_text.value())
    return "the Markdown export differs from the rendered export";
  return "";
}

// The tags of a listing's controls, each once.
inline std::set<std::string> listed_tags(std::string_view listing_text) {
  std::set<std::string> tags;
  auto parsed = json::parse_content(listing_text);
  if (!parsed.ok()) return tags;
  const json::Value listing = json::content_to_value(std::move(parsed).value());
  for (const json::Value& control : seeding::elements_of(seeding::member(listing, "controls"))) {
    if (const std::string* tag = seeding::string_of(seeding::member(control, "tag"))) tags.insert(*tag);
  }
  return tags;
}

inline std::string listing_problem(EngineAnswers& answers) {
  listing::ListingOptions options;
  options.stories = kEveryStory;
  const EngineAnswers::Answer& listed = answers.listing(options, nullptr);
  if (!listed.ok()) {
    return is_refusal(listed.error()) ? "" : "listing failed: " + document::engine_error_display(listed.error());
  }
  size_t tried = 0;
  for (const std::string& tag : listed_tags(listed.value())) {
    if (++tried > kTagsFoundAgain) break;
    const listing::ContentControlQuery query{listing::TagQuery{tag}};
    const EngineAnswers::Answer& found = answers.listing(options, &query);
    if (!found.ok()) return "finding tag \"" + tag + "\" failed: " + document::engine_error_display(found.error());
    if (listed_tags(found.value()) != std::set<std::string>{tag}) return "finding tag \"" + tag + "\" found others";
  }
  return "";
}

// ---- The export's invariants over many requests ----

// A call's whole answer as one text: the JSON text, or the refusal with its code and target.
inline std::string answer_text(const Result<std::string, document::EngineError>& answer) {
  if (answer.ok()) return "ok " + answer.value();
  std::string text = "failed " + document::engine_error_display(answer.error());
  if (const auto* refused = std::get_if<document::engine_error::ExportRefused>(&answer.error().kind)) {
    text += " code " + std::to_string(static_cast<int>(refused->code)) + " target " + refused->target_json.value_or("none");
  }
  return text;
}

// The first export whose answer, asked again, differs from the first, empty when none: nothing
// one call leaves behind (the document's caches, the walk's reused records) may change the next.
inline std::string repeat_difference(EngineAnswers& answers, const structured_export::ExportRequest& request) {
  if (answer_text(answers.structured(request)) != answer_text(document::export_structured(answers.doc(), request)))
    return "export_structured differs when asked again";
  if (answer_text(answers.markdown(request)) != answer_text(document::export_markdown(answers.doc(), request)))
    return "export_markdown differs when asked again";
  return "";
}

inline std::string listing_repeat_difference(EngineAnswers& answers, const listing::ListingOptions& options,
                                             const listing::ContentControlQuery* query) {
  if (answer_text(answers.listing(options, query)) !=
      answer_text(document::list_document_controls(answers.doc(), options, query)))
    return query ? "find_content_controls differs when asked again" : "list_content_controls differs when asked again";
  return "";
}

// Where an export cut short by its block limit is not the same export without that limit up to
// the cut: every story before its last whole, and the last one's blocks but its last, which the
// cut may have left short. Empty when the cut export is not truncated or either is refused.
inline std::string block_cut_problem(EngineAnswers& answers, const structured_export::ExportRequest& request) {
  // The uncut export takes the default block limit, so only a smaller one cuts it shorter.
  if (!request.max_blocks || *request.max_blocks >= 10000) return "";
  const EngineAnswers::Answer& cut_text = answers.structured(request);
  if (!cut_text.ok()) return "";
  auto cut_read = json::parse_content(cut_text.value());
  if (!cut_read.ok()) return "";
  const json::Value cut = json::content_to_value(std::move(cut_read).value());
  if (!seeding::is_truthy(seeding::member(cut, "truncated"))) return "";
  structured_export::ExportRequest uncut = request;
  uncut.max_blocks.reset();
  const EngineAnswers::Answer& whole_text = answers.structured(uncut);
  if (!whole_text.ok()) return "";
  auto whole_read = json::parse_content(whole_text.value());
  if (!whole_read.ok()) return "";
  const json::Value whole = json::content_to_value(std::move(whole_read).value());
  const auto cut_stories = seeding::elements_of(seeding::member(cut, "stories"));
  const auto whole_stories = seeding::elements_of(seeding::member(whole, "stories"));
  if (cut_stories.size() > whole_stories.size()) return "the export cut by its block limit holds more stories";
  for (size_t i = 0; i + 1 < cut_stories.size(); ++i) {
    if (!(cut_stories[i] == whole_stories[i])) return "a story before the block limit's cut differs";
  }
  if (cut_stories.empty()) return "";
  const auto cut_blocks = seeding::elements_of(seeding::member(cut_stories.back(), "blocks"));
  const auto whole_blocks = seeding::elements_of(seeding::member(whole_stories[cut_stories.size() - 1], "blocks"));
  if (cut_blocks.size() > whole_blocks.size()) return "the story at the block limit's cut holds more blocks";
  for (size_t i = 0; i + 1 < cut_blocks.size(); ++i) {
    if (!(cut_blocks[i] == whole_blocks[i])) return "a block before the block limit's cut differs";
  }
  return "";
}

// The first problem of one request: an answer that differs asked again, or a block cut that is
// not the uncut export's beginning.
inline std::string request_problem(EngineAnswers& answers, const structured_export::ExportRequest& request) {
  if (std::string problem = repeat_difference(answers, request); !problem.empty()) return problem;
  return block_cut_problem(answers, request);
}

inline std::string request_problem(const document::OpenedDocument& doc, const structured_export::ExportRequest& request) {
  EngineAnswers answers(doc);
  return request_problem(answers, request);
}

// The checks above over the three views, the body alone and every story, the default limits and
// one of each kind that truncates, byte limits just under the whole export's size (for exports
// small enough that the sweep stays cheap), and the listings with and without a query.
inline constexpr uint64_t kLargestSwept = 65536;

inline std::string invariant_problem(EngineAnswers& answers) {
  // A long document is checked at the default limits and at one of each kind, in one view.
  const EngineAnswers::Answer& body = answers.structured(structured_export::ExportRequest{});
  const bool long_document = body.ok() && body.value().size() > kLargestSwept;
  for (structured::RevisionView view : kRevisionViews) {
    if (long_document && view != structured::RevisionView::markup) continue;
    for (bool every_story : {false, true}) {
      for (uint32_t max_bytes : {8388608u, 1024u}) {
        for (std::optional<uint32_t> max_blocks : {std::optional<uint32_t>{}, std::optional<uint32_t>{5}}) {
          if (long_document && max_bytes == 1024u && max_blocks) continue;
          structured_export::ExportRequest request;
          request.revision_view = view;
          request.max_bytes = max_bytes;
          request.max_blocks = max_blocks;
          if (every_story) request.stories = kEveryStory;
          if (std::string problem = request_problem(answers, request); !problem.empty()) return problem;
        }
      }
    }
  }
  // Byte limits at and just under the whole export's size, where a pass that keeps room for the
  // truncation notice decides otherwise than one that does not.
  for (structured::RevisionView view : kRevisionViews) {
    structured_export::ExportRequest request;
    request.revision_view = view;
    request.stories = kEveryStory;
    request.max_bytes = 67108864;
    const EngineAnswers::Answer& whole = answers.structured(request);
    if (!whole.ok()) continue;
    const uint64_t size = whole.value().size();
    if (size > kLargestSwept) break;
    for (uint64_t under : {0, 1, 90, 130, 170}) {
      if (size < 1024 + under) break;
      request.max_bytes = static_cast<uint32_t>(size - under);
      if (std::string problem = request_problem(answers, request); !problem.empty())
        return problem + " " + std::to_string(under) + " bytes under the whole export";
    }
  }
  // The listings at the default limits and at each limit that refuses a listing with controls.
  for (auto [max_controls, max_bytes] : {std::pair{10000u, 8388608u}, std::pair{1u, 8388608u}, std::pair{10000u, 1024u}}) {
    listing::ListingOptions options;
    options.max_controls = max_controls;
    options.max_bytes = max_bytes;
    if (std::string problem = listing_repeat_difference(answers, options, nullptr); !problem.empty())
      return problem + " at maxControls " + std::to_string(max_controls) + " maxBytes " + std::to_string(max_bytes);
  }
  for (bool every_story : {false, true}) {
    listing::ListingOptions options;
    if (every_story) options.stories = kEveryStory;
    if (std::string problem = listing_repeat_difference(answers, options, nullptr); !problem.empty()) return problem;
    const EngineAnswers::Answer& listed = answers.listing(options, nullptr);
    const std::set<std::string> tags = listed.ok() ? listed_tags(listed.value()) : std::set<std::string>{};
    for (const std::string& tag : {tags.empty() ? std::string("no such tag") : *tags.begin(), std::string("no such tag")}) {
      const listing::ContentControlQuery query{listing::TagQuery{tag}};
      if (std::string problem = listing_repeat_difference(answers, options, &query); !problem.empty()) return problem;
    }
  }
  return "";
}

inline std::string invariant_problem(const document::OpenedDocument& doc) {
  EngineAnswers answers(doc);
  return invariant_problem(answers);
}

// One request of the product above, chosen by `pick`, and the listing of every story: what the
// fuzz target checks per input, so that an input costs a few exports rather than the hundred of
// the whole product (which the corpus test runs) and stays within its time limit.
inline std::string sampled_invariant_problem(EngineAnswers& answers, uint64_t pick) {
  structured_export::ExportRequest request;
  request.revision_view = kRevisionViews[pick % kRevisionViews.size()];
  pick /= kRevisionViews.size();
  if (pick % 2) request.stories = kEveryStory;
  request.max_bytes = (pick / 2) % 2 ? 1024u : 8388608u;
  if ((pick / 4) % 2) request.max_blocks = 5;
  if (std::string problem = request_problem(answers, request); !problem.empty()) return problem;
  listing::ListingOptions options;
  options.stories = kEveryStory;
  return listing_repeat_difference(answers, options, nullptr);
}

// Every read above with the given byte limit; the first problem found, empty when none.
inline std::string document_read_problem(EngineAnswers& answers, uint32_t max_bytes) {
  for (structured::RevisionView view : kRevisionViews) {
    for (bool every_story : {false, true}) {
      structured_export::ExportRequest request;
      request.revision_view = view;
      request.max_bytes = max_bytes;
      if (every_story) request.stories = kEveryStory;
      if (std::string problem = export_problem(answers, request); !problem.empty()) return problem;
    }
  }
  return listing_problem(answers);
}

}  // namespace qmd::testing
