// Run content with its drawings read back from hostile JSON text: pictures, shapes nested through
// groups and scenes, paints, horizontal rules, and the blocks a text box keeps as JSON values,
// which the save reads back as block content. No reader may crash or recurse without bound, and
// whatever reads must write back to a text that reads to the same record.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "docx_model/drawing_shape_json.hpp"
#include "docx_model/run_json.hpp"
#include "docx_model/story_content_json.hpp"
#include "json/canonical_record.hpp"
#include "json/record.hpp"
#include "registry.hpp"

namespace qmd::fuzz::run_content_json_fuzz {
using namespace qmd::docx;
namespace json = qmd::json;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

template <class T>
const T* read_and_round_trip(std::string_view text, std::optional<T>& out) {
  auto read = json::read_json_text<T>(text);
  if (!read.ok()) return nullptr;
  const std::string written = json::to_json_text(*read);
  check(json::json_size(*read) == written.size());
  auto back = json::read_json_text<T>(written);
  check(back.ok() && *back == *read);
  check(json::to_json_text(*back) == written);
  auto from_value = json::read_json_value<T>(json::to_json_value(*read));
  check(from_value.ok() && *from_value == *read);
  (void)json::to_canonical_value(*read);
  out = std::move(*read);
  return &*out;
}

// The blocks of every text box in the shape tree, read as the save reads them. The tree is as
// deep as the text reader allowed, so an explicit stack walks it.
void read_text_box_blocks(const Shape& root) {
  std::vector<const Shape*> shapes{&root};
  std::vector<const DrawingSceneNode*> nodes;
  while (!shapes.empty() || !nodes.empty()) {
    if (!nodes.empty()) {
      const DrawingSceneNode* n = nodes.back();
      nodes.pop_back();
      if (n->shape) shapes.push_back(&*n->shape);
      if (n->children) {
        for (const DrawingSceneNode& c : *n->children) nodes.push_back(&c);
      }
      continue;
    }
    const Shape* s = shapes.back();
    shapes.pop_back();
    if (s->text_body) {
      for (const json::Value& block : s->text_body->content) {
        auto read = json::read_json_value<BlockContent>(block);
        if (read.ok()) check(json::read_json_text<BlockContent>(json::to_json_text(*read)).ok());
      }
    }
    if (s->children) {
      for (const Shape& c : *s->children) shapes.push_back(&c);
    }
    if (s->scene && s->scene->root) nodes.push_back(&*s->scene->root);
  }
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::optional<RunContent> item;
  if (const RunContent* read = read_and_round_trip<RunContent>(text, item)) {
    if (const auto* shape = std::get_if<ShapeItem>(read); shape && shape->shape) read_text_box_blocks(*shape->shape);
  }
  std::optional<Shape> shape;
  if (const Shape* read = read_and_round_trip<Shape>(text, shape)) read_text_box_blocks(*read);
  std::optional<Image> image;
  read_and_round_trip<Image>(text, image);
  std::optional<BlockContent> block;
  read_and_round_trip<BlockContent>(text, block);
  std::optional<Run> run;
  read_and_round_trip<Run>(text, run);
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::run_content_json_fuzz
