/*
 * Turns field markup into field records: a simple field from one element, a complex field from a
 * sequence of runs marked begin, separate and end. FieldAssembly keeps a stack of open frames;
 * apply_run_to_fields opens, fills and closes them, and a finished field moves into the frame
 * around it or, at the outermost level, into the output. Content is stored several times over, so
 * weights estimate the bytes held and reject a field that exceeds kMaxFieldWeight. Fields still
 * open after the last run reach the output through close_open_fields.
 */
#include "docx_read/field_reader.hpp"

#include <algorithm>
#include <string>

#include "docx_read/property_values.hpp"
#include "xml/xml_capture.hpp"

namespace qmd::docx {

using namespace qmd::xml;
using namespace qmd::opc;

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

// Sums stop at UINT64_MAX: a wrapped sum could come out small and pass the limit it ought to
// exceed.
uint64_t add(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }
uint64_t twice(uint64_t a) { return add(a, a); }

uint64_t nodes_weight(const std::vector<InlineNode>& nodes) {
  uint64_t w = 0;
  for (const InlineNode& n : nodes) w = add(w, inline_weight(n));
  return w;
}

uint64_t runs_weight(const std::vector<Run>& runs) {
  uint64_t w = 0;
  for (const Run& r : runs) w = add(w, run_weight(r));
  return w;
}

uint64_t content_weight(const std::optional<StructuredFieldContent>& c) {
  return c && c->inline_nodes ? nodes_weight(*c->inline_nodes) : 0;
}

// Counts the content copies held by the tree, children included, so it recurses as deep as the
// fields nest.
uint64_t tree_weight(const StructuredFieldTree& tree) {
  uint64_t w = add(sizeof(StructuredFieldTree), add(content_weight(tree.code), content_weight(tree.result)));
  if (tree.children)
    for (const StructuredFieldTree& child : *tree.children) w = add(w, tree_weight(child));
  return w;
}

PackageError field_depth_error(std::string_view part) {
  return limit_error(limit_name::kFieldDepth, part);
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string_view field_type_token(std::string_view instruction) {
  // Trimming both ends leaves the start where skipping leading white space would.
  std::string_view rest = trim_white_space(instruction);
  // One leading backslash is skipped, so \PAGE and PAGE read alike. An instruction with switches,
  // such as page \* MERGEFORMAT, gives PAGE; =1+2 does not start with a letter and gives UNKNOWN.
  if (!rest.empty() && rest.front() == '\\') rest.remove_prefix(1);
  if (rest.empty() || !is_ascii_letter(rest.front())) return kUnknownFieldType;
  size_t n = 1;
  while (n < rest.size() && (is_ascii_letter(rest[n]) || is_ascii_digit(rest[n]))) ++n;
  // No known type is longer than this; a longer word is unknown whatever it says.
  constexpr size_t kLongestKnownType = 14;
  // INCLUDEPICTURE is the longest entry with 14 letters; a longer one added to the table needs a
  // larger constant, or it would come back unknown. The test also bounds the copy below.
  if (n > kLongestKnownType) return kUnknownFieldType;
  std::string token(rest.substr(0, n));
  for (char& c : token)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  // The result points into constant data and not into `token`, so it stays valid after the return.
  const auto* found = std::find(std::begin(kKnownFieldTypes), std::end(kKnownFieldTypes), token);
  return found == std::end(kKnownFieldTypes) ? kUnknownFieldType : *found;
}

// An estimate of size: the struct sizes plus the bytes of text, instruction text and drawing XML.
// Other items count by their struct size alone.
uint64_t run_weight(const Run& run) {
  uint64_t w = sizeof(Run);
  for (const RunContent& item : run.content) {
    w = add(w, sizeof(RunContent));
    if (const auto* t = std::get_if<TextItem>(&item)) w = add(w, t->text.size());
    else if (const auto* i = std::get_if<InstrTextItem>(&item)) w = add(w, i->text.size());
    else if (const auto* o = std::get_if<OpaqueDrawingItem>(&item)) w = add(w, o->xml.size());
  }
  return w;
}

// Containers add the weight of what they hold, including second copies such as structured_children
// and field_tree, since the limit is on memory held and not on text shown.
uint64_t inline_weight(const InlineNode& node) {
  struct Weigh {
    uint64_t operator()(const Run& r) const { return run_weight(r); }
    uint64_t operator()(const Boxed<Hyperlink>& h) const {
      uint64_t w = add(sizeof(Hyperlink), nodes_weight(h->children));
      return h->structured_children ? add(w, nodes_weight(*h->structured_children)) : w;
    }
    uint64_t operator()(const BookmarkStart&) const { return sizeof(BookmarkStart); }
    uint64_t operator()(const BookmarkEnd&) const { return sizeof(BookmarkEnd); }
    uint64_t operator()(const Boxed<SimpleField>& f) const {
      uint64_t w = add(sizeof(SimpleField), runs_weight(f->content));
      w = add(w, content_weight(f->structured_result));
      return f->field_tree ? add(w, tree_weight(*f->field_tree)) : w;
    }
    uint64_t operator()(const Boxed<ComplexField>& f) const {
      uint64_t w = add(sizeof(ComplexField), add(runs_weight(f->field_code), runs_weight(f->field_result)));
      w = add(w, add(content_weight(f->structured_code), content_weight(f->structured_result)));
      return f->field_tree ? add(w, tree_weight(*f->field_tree)) : w;
    }
    uint64_t operator()(const Boxed<InlineSdt>& s) const {
      return add(sizeof(InlineSdt), nodes_weight(s->content));
    }
    uint64_t operator()(const MathEquation& m) const {
      return add(sizeof(MathEquation), add(m.omml_xml.size(), m.plain_text ? m.plain_text->size() : 0));
    }
    uint64_t operator()(const Boxed<RawInlineXml>& r) const { return add(sizeof(RawInlineXml), r->xml.size()); }
  };
  return std::visit(Weigh{}, static_cast<const InlineNode::variant&>(node));
}

Result<SimpleField, PackageError> read_simple_field(const XmlElement& element, const InlineReadContext& ctx,
                                                    uint64_t depth) {
  SimpleField field;
  field.instruction = std::string(attribute_value(element, "w", "instr").value_or(""));
  field.field_type = std::string(field_type_token(field.instruction));
  QMD_TRY_ASSIGN(InlineItems items, read_inline_content(element, ctx, depth, false));
  std::vector<InlineNode> nodes = control_content(std::move(items));
  // Copies just the runs directly in the field; a run inside a hyperlink, say, is found in `nodes`
  // alone.
  for (const InlineNode& n : nodes)
    if (const Run* run = std::get_if<Run>(&n)) field.content.push_back(*run);
  // The nodes are held twice (structured result and tree) besides the run copies.
  if (add(runs_weight(field.content), twice(nodes_weight(nodes))) > kMaxFieldWeight)
    return make_err(field_depth_error(ctx.part_name));
  field.fld_lock = true_only(attribute_value(element, "w", "fldLock"));
  field.dirty = true_only(attribute_value(element, "w", "dirty"));
  // A field without content gets neither a structured result nor a tree.
  if (!nodes.empty()) {
    StructuredFieldContent result;
    result.inline_nodes = std::move(nodes);
    StructuredFieldTree tree;
    tree.version = 1.0;
    // Copied here and moved on the next line; the other order would leave the tree with an emptied
    // list.
    tree.result = result;
    field.structured_result = std::move(result);
    field.field_tree = std::move(tree);
  }
  return field;
}

// --- Complex fields ---------------------------------------------------------------------------

namespace {

// What the field characters of one run say, as flags without their order. first_begin points into
// the run's content, so the run must stay in place until it has been used.
struct RunFieldFacts {
  bool begin = false;
  bool separate = false;
  bool end = false;
  const FieldCharItem* first_begin = nullptr;
  std::string instruction;
};

RunFieldFacts field_facts(const Run& run) {
  RunFieldFacts facts;
  for (const RunContent& item : run.content) {
    if (const auto* c = std::get_if<FieldCharItem>(&item)) {
      if (c->char_type == "begin") {
        if (!facts.begin) facts.first_begin = c;
        facts.begin = true;
      } else if (c->char_type == "separate") {
        facts.separate = true;
      } else if (c->char_type == "end") {
        facts.end = true;
      }
    } else if (const auto* i = std::get_if<InstrTextItem>(&item)) {
      // An instruction may be split over several items, so the pieces are joined as they come,
      // with nothing put between them.
      facts.instruction += i->text;
    }
  }
  return facts;
}

// Takes over the frame's content. The tree is set on each field made here, empty or not, and
// finish_innermost_field relies on that when it copies the tree outwards.
ComplexField finish_complex_field(FieldFrame&& frame) {
  ComplexField field;
  field.instruction = std::string(trim_white_space(frame.instruction));
  field.field_type = std::string(field_type_token(field.instruction));
  field.field_code = std::move(frame.code_runs);
  field.field_result = std::move(frame.result_runs);
  field.formatting = std::move(frame.formatting);
  if (frame.fld_lock) field.fld_lock = true;
  if (frame.dirty) field.dirty = true;
  if (!frame.code_nodes.empty()) field.structured_code = StructuredFieldContent{std::move(frame.code_nodes), std::nullopt};
  if (!frame.result_nodes.empty())
    field.structured_result = StructuredFieldContent{std::move(frame.result_nodes), std::nullopt};
  StructuredFieldTree tree;
  tree.version = 1.0;
  // Copied from the field, since the frame's lists were moved out above.
  tree.code = field.structured_code;
  tree.result = field.structured_result;
  if (!frame.child_trees.empty()) tree.children = std::move(frame.child_trees);
  tree.display_mode = "result";
  field.field_tree = std::move(tree);
  return field;
}

}  // namespace

// Needs an open frame. The weights are taken first, because the node and the runs are moved away
// afterwards.
void FieldAssembly::push_into_open_field(InlineNode node, std::vector<Run> flat_runs) {
  FieldFrame& frame = frames.back();
  frame.structured_weight = add(frame.structured_weight, inline_weight(node));
  frame.flat_weight = add(frame.flat_weight, runs_weight(flat_runs));
  auto& nodes = frame.in_result ? frame.result_nodes : frame.code_nodes;
  auto& runs = frame.in_result ? frame.result_runs : frame.code_runs;
  nodes.push_back(std::move(node));
  for (Run& r : flat_runs) runs.push_back(std::move(r));
}

Status<PackageError> FieldAssembly::finish_innermost_field() {
  FieldFrame frame = std::move(frames.back());
  frames.pop_back();
  // The structured content is held twice (itself and in the tree), the child trees once.
  const uint64_t tree = add(sizeof(StructuredFieldTree), add(frame.structured_weight, frame.tree_weight));
  // For structured content of 1000 and flat runs of 400, this is 400 + 1000 + 1000 plus the two
  // struct sizes and the weight of the child trees.
  const uint64_t weight = add(add(sizeof(ComplexField), frame.flat_weight), add(frame.structured_weight, tree));
  if (weight > kMaxFieldWeight) return make_err(field_depth_error(part_name));
  ComplexField field = finish_complex_field(std::move(frame));
  if (frames.empty()) {
    output->push_back(InlineNode(Boxed<ComplexField>(std::move(field))));
    return Ok{};
  }
  FieldFrame& outer = frames.back();
  // The inner field counts as structured content of the outer one, which is doubled when that one
  // closes. A level of nesting thus at least doubles the weight, so deep nesting meets the limit
  // quickly.
  outer.structured_weight = add(outer.structured_weight, weight);
  outer.tree_weight = add(outer.tree_weight, tree);
  // Copied before the push below moves the field away.
  outer.child_trees.push_back(*field.field_tree);
  auto& nodes = outer.in_result ? outer.result_nodes : outer.code_nodes;
  nodes.push_back(InlineNode(Boxed<ComplexField>(std::move(field))));
  return Ok{};
}

Status<PackageError> FieldAssembly::apply_run_to_fields(Run run) {
  const RunFieldFacts facts = field_facts(run);
  // Opening comes first so that the rest of the run, instruction text included, goes to the new
  // field; a run holding both begin and end opens a field and closes it at once.
  if (facts.begin) {
    if (frames.size() == kMaxOpenFields) return make_err(field_depth_error(part_name));
    FieldFrame frame;
    frame.formatting = run.formatting;
    frame.fld_lock = facts.first_begin->fld_lock == true;
    frame.dirty = facts.first_begin->dirty == true;
    frames.push_back(std::move(frame));
  }
  // Without an open field the run is plain output, even when it holds a stray separate or end. The
  // two zero indexes pick the node alternative and the Run inside it, so reordering either variant
  // would break this line.
  if (frames.empty()) {
    // Made in place: a run moved through two wrappers costs three moves of its content.
    output->emplace_back(std::in_place_index<0>, std::in_place_index<0>, std::move(run));
    return Ok{};
  }
  FieldFrame& frame = frames.back();
  frame.instruction += facts.instruction;
  // When the begin run had no formatting, the first later run here that has some supplies it.
  if (!frame.formatting) frame.formatting = run.formatting;
  if (facts.separate) frame.in_result = true;
  // A run with a marker steers the state and is not kept as field content; its instruction text
  // was collected above. Separate is applied before end, so a run with both still closes the
  // field.
  if (facts.begin || facts.separate || facts.end) {
    if (facts.end) return finish_innermost_field();
    return Ok{};
  }
  // The run is stored as a structured node and again as a flat run, so it is copied before the
  // move.
  Run copy = run;
  push_into_open_field(InlineNode(std::move(run)), {std::move(copy)});
  return Ok{};
}

// Serves fields whose end never came: they are closed from the innermost outwards, so each nested
// one still lands in the field around it. The first error stops the loop, and with no open field
// nothing happens.
Status<PackageError> FieldAssembly::close_open_fields() {
  while (!frames.empty()) QMD_TRY(finish_innermost_field());
  return Ok{};
}

}  // namespace qmd::docx
