#include <array>
#include <memory>
#include <type_traits>

#include "python/entry_guard.hpp"
#include "python/py_values.hpp"
#include "python/view_objects.hpp"

namespace qmd::python {

namespace {

template <class View>
using ViewPayload = std::shared_ptr<const View>;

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
  return *payload_of<ViewPayload<View>>(self);
}

// A field's Python value. Lists of nested records (runs, rows, cells) become objects that share
// the enclosing record, which keeps them alive; lists of shared records share those.
template <class Owner, class Field>
PyObject* field_to_python(const ViewPayload<Owner>& owner, const Field& field) {
  if constexpr (std::is_same_v<Field, std::vector<TextRunView>> ||
                std::is_same_v<Field, std::vector<TableRowView>> ||
                std::is_same_v<Field, std::vector<TableCellView>>) {
    using Item = typename Field::value_type;
    return new_list(field.size(), [&](size_t i) {
      return new_view_object(ViewPayload<Item>(owner, &field[i]));
    });
  } else if constexpr (std::is_same_v<Field, std::vector<SharedParagraphView>> ||
                       std::is_same_v<Field, std::vector<SharedTableView>>) {
    return new_view_list(field);
  } else {
    return to_python(field);
  }
}

template <class View, auto Member>
PyObject* view_property(PyObject* self, void*) {
  const ViewPayload<View>& view = payload_of<ViewPayload<View>>(self);
  return field_to_python(view, (*view).*Member);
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
#define QMD_GETSET_END {nullptr, nullptr, nullptr, nullptr, nullptr}

PyGetSetDef kParagraphProperties[] = {
    QMD_FIELD(ParagraphView, id),   QMD_FIELD(ParagraphView, style),
    QMD_FIELD(ParagraphView, alignment), QMD_FIELD(ParagraphView, runs),
    QMD_FIELD(ParagraphView, text), QMD_GETSET_END,
};
PyGetSetDef kTextRunProperties[] = {
    QMD_FIELD(TextRunView, text),        QMD_FIELD(TextRunView, bold),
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

template <class View>
PyObject* new_view_object(std::shared_ptr<const View> view) {
  return new_instance<ViewPayload<View>>(ViewClassOf<View>::value, std::move(view));
}

template <class View>
PyObject* new_view_list(const std::vector<std::shared_ptr<const View>>& views) {
  return new_list(views.size(), [&](size_t i) { return new_view_object(views[i]); });
}

template PyObject* new_view_object(std::shared_ptr<const ParagraphView>);
template PyObject* new_view_object(std::shared_ptr<const TableView>);
template PyObject* new_view_object(std::shared_ptr<const SectionView>);
template PyObject* new_view_object(std::shared_ptr<const HeaderFooterView>);
template PyObject* new_view_object(std::shared_ptr<const StructureView>);
template PyObject* new_view_object(std::shared_ptr<const EditView>);
template PyObject* new_view_list(const std::vector<std::shared_ptr<const ParagraphView>>&);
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
