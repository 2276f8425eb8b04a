#include <array>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "python/entry_guard.hpp"
#include "python/py_values.hpp"
#include "python/view_objects.hpp"

namespace qmd::python {

namespace {

// A paragraph object: the view, and its text once Python has read it twice. Most paragraph
// objects are read once, so the first read builds the text in passing and keeps nothing.
struct ParagraphObject {
  explicit ParagraphObject(ParagraphView v) : view(std::move(v)) {}
  ParagraphView view;
  std::unique_ptr<const std::string> text;
  bool text_read = false;
};

// A row's or a cell's object: the record inside the view its owner holds (the table's object,
// or the row's), and a reference to the owner, which keeps that view alive. A long table's
// many cells each take a count under the interpreter's lock instead of an atomic one on the
// table's view.
template <class View>
struct Nested {
  Nested(PyObject* o, const View* v) : owner(o), view(v) { Py_INCREF(owner); }
  Nested(const Nested&) = delete;
  Nested& operator=(const Nested&) = delete;
  ~Nested() { Py_DECREF(owner); }
  PyObject* owner;
  const View* view;
};

// What an object of each view class holds: paragraphs and runs their view (a shared model
// record), rows and cells their place in their owner's, the others their view record, shared.
template <class View>
struct PayloadOf {
  using type = std::shared_ptr<const View>;
};
template <>
struct PayloadOf<TableRowView> {
  using type = Nested<TableRowView>;
};
template <>
struct PayloadOf<TableCellView> {
  using type = Nested<TableCellView>;
};
template <>
struct PayloadOf<ParagraphView> {
  using type = ParagraphObject;
};
template <>
struct PayloadOf<TextRunView> {
  using type = TextRunView;
};
template <class View>
using ViewPayload = typename PayloadOf<View>::type;

template <class View>
const View& view_in(const std::shared_ptr<const View>& payload) {
  return *payload;
}
template <class View>
const View& view_in(const Nested<View>& payload) {
  return *payload.view;
}
const ParagraphView& view_in(const ParagraphObject& payload) { return payload.view; }
const TextRunView& view_in(const TextRunView& payload) { return payload; }

template <class View>
struct ViewClassOf;
#define QMD_VIEW_CLASS(View, Class)                          \
  template <>                                                \
  struct ViewClassOf<View> {                                 \
    static constexpr ModuleClass value = ModuleClass::Class; \
  }
QMD_VIEW_CLASS(ParagraphView, Paragraph);
QMD_VIEW_CLASS(TextRunView, TextRun);
QMD_VIEW_CLASS(TableView, Table);
QMD_VIEW_CLASS(TableRowView, TableRow);
QMD_VIEW_CLASS(TableCellView, TableCell);
QMD_VIEW_CLASS(SectionView, Section);
QMD_VIEW_CLASS(HeaderFooterView, HeaderFooter);
QMD_VIEW_CLASS(StructureView, Structure);
QMD_VIEW_CLASS(EditView, Edit);
#undef QMD_VIEW_CLASS

template <class View>
const View& view_of(PyObject* self) {
  return view_in(payload_of<ViewPayload<View>>(self));
}

PyObject* new_run_object(TextRunView run) {
  return new_instance<TextRunView>(ModuleClass::TextRun, std::move(run));
}

PyObject* new_paragraph_list(std::span<const ParagraphView> views) {
  return new_list(views.size(), [&](size_t i) { return new_view_object(views[i]); });
}

// A value's Python object. Lists of nested records (rows, cells) become objects that refer to
// `self`, which keeps them alive; lists of shared records share those.
template <class Value>
PyObject* value_to_python(PyObject* self, const Value& value) {
  if constexpr (std::is_same_v<Value, std::vector<TableRowView>> ||
                std::is_same_v<Value, std::vector<TableCellView>>) {
    using Item = typename Value::value_type;
    const ClassAllocation item_class = class_allocation(ViewClassOf<Item>::value);
    if (!item_class.type) return nullptr;
    return new_list(value.size(), [&](size_t i) { return new_instance_of<Nested<Item>>(item_class, self, &value[i]); });
  } else if constexpr (std::is_same_v<Value, std::vector<ParagraphView>> ||
                       std::is_same_v<Value, docx::InlineList<ParagraphView, 1>>) {
    return new_paragraph_list(value);
  } else if constexpr (std::is_same_v<Value, std::vector<SharedTableView>>) {
    return new_view_list(value);
  } else {
    return to_python(value);
  }
}

// A property read from a data member of the view, or from a member function that builds it.
template <class View, auto Member>
PyObject* view_property(PyObject* self, void*) {
  const View& view = view_of<View>(self);
  if constexpr (std::is_member_function_pointer_v<decltype(Member)>) {
    return value_to_python(self, (view.*Member)());
  } else {
    return value_to_python(self, view.*Member);
  }
}

// A paragraph's or run's text as a new str, built in a buffer that such reads share. The
// buffer is taken while in use, so a read that runs meanwhile (a finalizer started by the
// conversion) builds in a buffer of its own; one that grew past a long text is given back.
template <class View>
PyObject* text_through_buffer(const View& view) {
  static TextBuffer shared;
  constexpr size_t kKeptCapacity = size_t{1} << 16;
  TextBuffer buffer = std::move(shared);
  buffer.clear();
  view.append_text(buffer);
  PyObject* text = to_python(buffer.view());
  if (buffer.capacity() <= kKeptCapacity) shared = std::move(buffer);
  return text;
}

PyObject* paragraph_text(PyObject* self, void*) {
  ParagraphObject& p = payload_of<ParagraphObject>(self);
  if (p.text) return to_python(*p.text);
  if (p.text_read) {
    p.text = std::make_unique<const std::string>(p.view.text());
    return to_python(*p.text);
  }
  p.text_read = true;
  return text_through_buffer(p.view);
}

PyObject* run_text(PyObject* self, void*) {
  return text_through_buffer(view_of<TextRunView>(self));
}

PyObject* paragraph_runs(PyObject* self, void*) {
  std::vector<TextRunView> runs = view_of<ParagraphView>(self).runs();
  return new_list(runs.size(), [&](size_t i) { return new_run_object(std::move(runs[i])); });
}

template <class View>
PyObject* repr_slot(PyObject* self) {
  return to_python(view_repr(view_of<View>(self)));
}

Py_ssize_t table_len(PyObject* self) {
  return static_cast<Py_ssize_t>(view_of<TableView>(self).rows.size());
}
Py_ssize_t table_row_len(PyObject* self) {
  return static_cast<Py_ssize_t>(view_of<TableRowView>(self).cells.size());
}

#define QMD_FIELD(View, name) \
  {#name, guard_getter<view_property<View, &View::name>>, nullptr, nullptr, nullptr}
#define QMD_GETTER(name, get) {#name, guard_getter<get>, nullptr, nullptr, nullptr}
#define QMD_GETSET_END {nullptr, nullptr, nullptr, nullptr, nullptr}

PyGetSetDef kParagraphProperties[] = {
    QMD_FIELD(ParagraphView, id),         QMD_FIELD(ParagraphView, style),
    QMD_FIELD(ParagraphView, alignment),  QMD_GETTER(runs, paragraph_runs),
    QMD_GETTER(text, paragraph_text),     QMD_GETSET_END,
};
PyGetSetDef kTextRunProperties[] = {
    QMD_GETTER(text, run_text),          QMD_FIELD(TextRunView, bold),
    QMD_FIELD(TextRunView, italic),      QMD_FIELD(TextRunView, underline),
    QMD_FIELD(TextRunView, strike),      QMD_FIELD(TextRunView, font_size),
    QMD_FIELD(TextRunView, font_family), QMD_FIELD(TextRunView, color),
    QMD_FIELD(TextRunView, style_id),    QMD_GETSET_END,
};
PyGetSetDef kTableProperties[] = {
    QMD_FIELD(TableView, rows), QMD_FIELD(TableView, column_widths),
    QMD_FIELD(TableView, text), QMD_GETSET_END,
};
PyGetSetDef kTableRowProperties[] = {
    QMD_FIELD(TableRowView, cells), QMD_FIELD(TableRowView, text), QMD_GETSET_END,
};
PyGetSetDef kTableCellProperties[] = {
    QMD_FIELD(TableCellView, paragraphs), QMD_FIELD(TableCellView, tables),
    QMD_FIELD(TableCellView, text), QMD_GETSET_END,
};
PyGetSetDef kSectionProperties[] = {
    QMD_FIELD(SectionView, id),          QMD_FIELD(SectionView, page_width),
    QMD_FIELD(SectionView, page_height), QMD_FIELD(SectionView, orientation),
    QMD_FIELD(SectionView, margin_top),  QMD_FIELD(SectionView, margin_bottom),
    QMD_FIELD(SectionView, margin_left), QMD_FIELD(SectionView, margin_right),
    QMD_FIELD(SectionView, paragraphs),  QMD_FIELD(SectionView, text),
    QMD_GETSET_END,
};
PyGetSetDef kHeaderFooterProperties[] = {
    QMD_FIELD(HeaderFooterView, rel_id),     QMD_FIELD(HeaderFooterView, kind),
    QMD_FIELD(HeaderFooterView, paragraphs), QMD_FIELD(HeaderFooterView, text),
    QMD_GETSET_END,
};
PyGetSetDef kStructureProperties[] = {
    QMD_FIELD(StructureView, body_paragraphs), QMD_FIELD(StructureView, body_tables),
    QMD_FIELD(StructureView, sections),        QMD_FIELD(StructureView, headers),
    QMD_FIELD(StructureView, footers),         QMD_FIELD(StructureView, footnotes),
    QMD_FIELD(StructureView, endnotes),        QMD_GETSET_END,
};
PyGetSetDef kEditProperties[] = {
    QMD_FIELD(EditView, para_id),      QMD_FIELD(EditView, story),
    QMD_FIELD(EditView, start),        QMD_FIELD(EditView, end),
    QMD_FIELD(EditView, new_para_ids), QMD_FIELD(EditView, revision_ids),
    QMD_GETSET_END,
};

struct BuiltSpec {
  std::array<PyType_Slot, 6> slots;
  PyType_Spec spec;
};

template <class View>
BuiltSpec build_spec(const char* qualified_name, const char* doc, PyGetSetDef* properties,
                     lenfunc length = nullptr) {
  BuiltSpec b{};
  size_t n = 0;
  b.slots[n++] = {Py_tp_dealloc, reinterpret_cast<void*>(dealloc_instance<ViewPayload<View>>)};
  b.slots[n++] = {Py_tp_getset, properties};
  b.slots[n++] = {Py_tp_repr, reinterpret_cast<void*>(guard_unary<repr_slot<View>>)};
  if (doc) b.slots[n++] = {Py_tp_doc, const_cast<char*>(doc)};
  if (length) b.slots[n++] = {Py_sq_length, reinterpret_cast<void*>(length)};
  b.slots[n] = {0, nullptr};
  b.spec = {qualified_name, static_cast<int>(sizeof(ClassObject<ViewPayload<View>>)), 0,
            static_cast<unsigned int>(kClassFlags), nullptr};
  return b;
}

constexpr size_t kCount = static_cast<size_t>(ModuleClass::Count);

}  // namespace

PyObject* new_view_object(ParagraphView view) {
  return new_instance<ParagraphObject>(ModuleClass::Paragraph, std::move(view));
}

template <class View>
PyObject* new_view_object(std::shared_ptr<const View> view) {
  return new_instance<ViewPayload<View>>(ViewClassOf<View>::value, std::move(view));
}

PyObject* new_view_list(std::vector<ParagraphView> views) {
  return new_list(views.size(), [&](size_t i) { return new_view_object(std::move(views[i])); });
}

PyObject* new_paragraph_view_list(
    const std::vector<const json::Shared<docx::Paragraph>*>& records) {
  const ClassAllocation paragraph = class_allocation(ModuleClass::Paragraph);
  if (!paragraph.type) return nullptr;
  const size_t count = records.size();
  return new_list(count, [&](size_t i) {
    // Each view takes a count on its record, which lies far from the previous one: asked
    // for a few places ahead, those waits overlap.
    constexpr size_t kAhead = 8;
    if (i + kAhead < count) __builtin_prefetch(records[i + kAhead]->pointer().get(), 1);
    return new_instance_of<ParagraphObject>(paragraph, ParagraphView(*records[i]));
  });
}

template <class View>
PyObject* new_view_list(const std::vector<std::shared_ptr<const View>>& views) {
  return new_list(views.size(), [&](size_t i) { return new_view_object(views[i]); });
}

template PyObject* new_view_object(std::shared_ptr<const TableView>);
template PyObject* new_view_object(std::shared_ptr<const SectionView>);
template PyObject* new_view_object(std::shared_ptr<const HeaderFooterView>);
template PyObject* new_view_object(std::shared_ptr<const StructureView>);
template PyObject* new_view_object(std::shared_ptr<const EditView>);
template PyObject* new_view_list(const std::vector<std::shared_ptr<const TableView>>&);
template PyObject* new_view_list(const std::vector<std::shared_ptr<const SectionView>>&);
template PyObject* new_view_list(const std::vector<std::shared_ptr<const HeaderFooterView>>&);

PyType_Spec& view_class_type_spec(ModuleClass c) {
  // Built on first use and kept: a type made from a spec refers to its slot tables.
  static std::array<BuiltSpec, kCount> specs = [] {
    std::array<BuiltSpec, kCount> all{};
    auto at = [&](ModuleClass m) -> BuiltSpec& { return all[static_cast<size_t>(m)]; };
    at(ModuleClass::Paragraph) =
        build_spec<ParagraphView>("quillmere_docx.Paragraph", nullptr, kParagraphProperties);
    at(ModuleClass::TextRun) = build_spec<TextRunView>(
        "quillmere_docx.TextRun", "One styled run of text inside a paragraph.",
        kTextRunProperties);
    at(ModuleClass::Table) = build_spec<TableView>("quillmere_docx.Table", nullptr,
                                                   kTableProperties, guard_length<table_len>);
    at(ModuleClass::TableRow) = build_spec<TableRowView>(
        "quillmere_docx.TableRow", nullptr, kTableRowProperties, guard_length<table_row_len>);
    at(ModuleClass::TableCell) =
        build_spec<TableCellView>("quillmere_docx.TableCell", nullptr, kTableCellProperties);
    at(ModuleClass::Section) = build_spec<SectionView>(
        "quillmere_docx.Section",
        "One section's page setup and content. Lengths are twips: 1440 to the inch.",
        kSectionProperties);
    at(ModuleClass::HeaderFooter) = build_spec<HeaderFooterView>(
        "quillmere_docx.HeaderFooter", nullptr, kHeaderFooterProperties);
    at(ModuleClass::Structure) = build_spec<StructureView>(
        "quillmere_docx.Structure", "How much of each kind the document holds.",
        kStructureProperties);
    at(ModuleClass::Edit) = build_spec<EditView>(
        "quillmere_docx.Edit",
        "What an edit touched. Offsets are UTF-16 code units inside the paragraph.",
        kEditProperties);
    return all;
  }();
  BuiltSpec& b = specs[static_cast<size_t>(c)];
  b.spec.slots = b.slots.data();
  return b.spec;
}

}  // namespace qmd::python
