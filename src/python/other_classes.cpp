// Layout, DisplayList and Png. Their records are filled by the engine layers that produce them;
// until those land (Layout), instances cannot come into being and the members only name
// themselves.
#include <fmt/format.h>

#include <array>
#include <optional>
#include <utility>

#include "display_list/display_page.hpp"
#include "python/arg_binder.hpp"
#include "python/arg_convert.hpp"
#include "python/display_list_object.hpp"
#include "python/entry_guard.hpp"
#include "python/exceptions.hpp"
#include "python/json_bridge.hpp"
#include "python/module_classes.hpp"
#include "python/os_error_raise.hpp"
#include "python/png_object.hpp"

namespace qmd::python {

namespace {

struct PendingRecord {};

std::string member_name(PyObject* self, std::string_view member) {
  PyRef type_name = PyRef::steal(PyType_GetName(Py_TYPE(self)));
  const char* utf8 = type_name ? PyUnicode_AsUTF8AndSize(type_name.get(), nullptr) : nullptr;
  if (!utf8) {
    PyErr_Clear();
    utf8 = "?";
  }
  return fmt::format("{}.{}", utf8, member);
}

// The closure is the member's qualified name.
PyObject* pending_property(PyObject*, void* closure) {
  return raise_not_implemented(static_cast<const char*>(closure));
}
PyObject* pending_repr(PyObject* self) {
  return raise_not_implemented(member_name(self, "__repr__"));
}
Py_ssize_t pending_len(PyObject* self) {
  raise_not_implemented(member_name(self, "__len__"));
  return -1;
}

#define QMD_PENDING(owner, name) \
  {name, guard_getter<pending_property>, nullptr, nullptr, const_cast<char*>(owner "." name)}
#define QMD_GETSET_END {nullptr, nullptr, nullptr, nullptr, nullptr}
#define QMD_FASTCALL(f) \
  reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(guard_fastcall<f>))
constexpr int kMethod = METH_FASTCALL | METH_KEYWORDS;

// ---- Members shared by Layout, DisplayList and Png ----

constexpr const char kToDictDoc[] = QMD_DOC("to_dict($self)", "");
constexpr const char kWriteDoc[] = QMD_DOC("write($self, path)", "");
constexpr const char kFromJsonDoc[] = QMD_DOC(
    "from_json(text)", "Adopt a display list produced elsewhere, so it can be rasterized here.");

template <ModuleClass C>
PyObject* to_dict(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static const Signature sig(module_class_name(C), kToDictDoc);
  std::array<PyObject*, 0> a;
  if (!sig.bind(args, nargs, kwnames, a)) return nullptr;
  return raise_not_implemented(member_name(self, "to_dict"));
}

template <ModuleClass C>
PyObject* write(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static const Signature sig(module_class_name(C), kWriteDoc);
  std::array<PyObject*, 1> a;
  if (!sig.bind(args, nargs, kwnames, a)) return nullptr;
  PathArg path;
  if (!path_arg(a[0], "path", path)) return nullptr;
  return raise_not_implemented(member_name(self, "write"));
}

// ---- DisplayList ----

const display::DisplayList& display_list_of(PyObject* self) { return payload_of<display::DisplayList>(self); }

// Read with the interpreter lock held: the text belongs to the caller's str.
PyObject* display_list_from_json(PyObject*, PyObject* const* args, Py_ssize_t nargs,
                                 PyObject* kwnames) {
  static const Signature sig("DisplayList", kFromJsonDoc);
  std::array<PyObject*, 1> a;
  if (!sig.bind(args, nargs, kwnames, a)) return nullptr;
  std::string_view text;
  if (!str_arg(a[0], "text", text)) return nullptr;
  auto read = display::DisplayList::from_json(text);
  if (!read.ok()) return raise_message(PyExc_ValueError, "invalid display list: " + read.error().to_string());
  return new_display_list_object(std::move(read).value());
}

PyObject* display_list_json(PyObject* self, void*) {
  const std::string& text = display_list_of(self).json();
  return PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size()));
}

PyObject* display_list_primitives(PyObject* self, void*) {
  return PyLong_FromUnsignedLongLong(display_list_of(self).page_primitive_count());
}

PyObject* display_list_contract_version(PyObject* self, void*) {
  const std::optional<uint32_t> version = display_list_of(self).contract_version();
  if (!version) Py_RETURN_NONE;
  return PyLong_FromUnsignedLong(*version);
}

PyObject* display_list_to_dict(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static const Signature sig("DisplayList", kToDictDoc);
  std::array<PyObject*, 0> a;
  if (!sig.bind(args, nargs, kwnames, a)) return nullptr;
  PyRef json_module = import_json_module();
  if (!json_module) return nullptr;
  return json_loads_with_module(json_module.get(), display_list_of(self).json()).release();
}

// The text goes through the file writer of save_path: a temporary file renamed over the target,
// so a failed write leaves the target as it was.
PyObject* display_list_write(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static const Signature sig("DisplayList", kWriteDoc);
  std::array<PyObject*, 1> a;
  if (!sig.bind(args, nargs, kwnames, a)) return nullptr;
  PathArg path;
  if (!path_arg(a[0], "path", path)) return nullptr;
  const std::string& text = display_list_of(self).json();
  auto written = without_gil([&] { return replace_whole_file(path.encoded, text); });
  if (!written.ok()) return raise_file_error(written.error(), path.text.get());
  Py_RETURN_NONE;
}

Py_ssize_t display_list_len(PyObject* self) { return static_cast<Py_ssize_t>(display_list_of(self).pages().size()); }

PyObject* display_list_repr(PyObject* self) {
  const display::DisplayList& list = display_list_of(self);
  const std::string text =
      fmt::format("DisplayList(pages={}, primitives={})", list.pages().size(), list.page_primitive_count());
  return PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size()));
}

// ---- Png ----

const document::RenderedPng& png_of(PyObject* self) { return payload_of<document::RenderedPng>(self); }

PyObject* png_bytes(PyObject* self, void*) {
  const std::string& bytes = png_of(self).bytes;
  return PyBytes_FromStringAndSize(bytes.data(), static_cast<Py_ssize_t>(bytes.size()));
}

PyObject* png_skipped_images(PyObject* self, void*) {
  return PyLong_FromUnsignedLongLong(png_of(self).skipped_images);
}

// Through the same file writer as DisplayList.write.
PyObject* png_write(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static const Signature sig("Png", kWriteDoc);
  std::array<PyObject*, 1> a;
  if (!sig.bind(args, nargs, kwnames, a)) return nullptr;
  PathArg path;
  if (!path_arg(a[0], "path", path)) return nullptr;
  const std::string& bytes = png_of(self).bytes;
  auto written = without_gil([&] { return replace_whole_file(path.encoded, bytes); });
  if (!written.ok()) return raise_file_error(written.error(), path.text.get());
  Py_RETURN_NONE;
}

Py_ssize_t png_len(PyObject* self) { return static_cast<Py_ssize_t>(png_of(self).bytes.size()); }

PyObject* png_repr(PyObject* self) {
  const document::RenderedPng& png = png_of(self);
  const std::string text = fmt::format("Png(bytes={}, skipped_images={})", png.bytes.size(), png.skipped_images);
  return PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size()));
}

// ---- Members of each class ----

PyGetSetDef kLayoutProperties[] = {
    QMD_PENDING("Layout", "pages"), QMD_PENDING("Layout", "display_list"),
    QMD_PENDING("Layout", "json"), QMD_GETSET_END,
};
PyGetSetDef kDisplayListProperties[] = {
    {"contract_version", guard_getter<display_list_contract_version>, nullptr, nullptr, nullptr},
    {"json", guard_getter<display_list_json>, nullptr, nullptr, nullptr},
    {"primitives", guard_getter<display_list_primitives>, nullptr, nullptr, nullptr},
    QMD_GETSET_END,
};
PyGetSetDef kPngProperties[] = {
    {"skipped_images", guard_getter<png_skipped_images>, nullptr, nullptr, nullptr},
    {"bytes", guard_getter<png_bytes>, nullptr, nullptr, nullptr},
    QMD_GETSET_END,
};

PyMethodDef kLayoutMethods[] = {
    {"to_dict", QMD_FASTCALL(to_dict<ModuleClass::Layout>), kMethod, kToDictDoc},
    {"write", QMD_FASTCALL(write<ModuleClass::Layout>), kMethod, kWriteDoc},
    {nullptr, nullptr, 0, nullptr},
};
PyMethodDef kDisplayListMethods[] = {
    {"from_json", QMD_FASTCALL(display_list_from_json), kMethod | METH_STATIC, kFromJsonDoc},
    {"to_dict", QMD_FASTCALL(display_list_to_dict), kMethod, kToDictDoc},
    {"write", QMD_FASTCALL(display_list_write), kMethod, kWriteDoc},
    {nullptr, nullptr, 0, nullptr},
};
PyMethodDef kPngMethods[] = {
    {"write", QMD_FASTCALL(png_write), kMethod, kWriteDoc},
    {nullptr, nullptr, 0, nullptr},
};

// ---- Specs ----

// The instance layout and slots of a class whose record has landed.
struct InstanceSlots {
  int basicsize = static_cast<int>(sizeof(ClassObject<PendingRecord>));
  destructor dealloc = dealloc_instance<PendingRecord>;
  reprfunc repr = guard_unary<pending_repr>;
  lenfunc len = guard_length<pending_len>;
};

constexpr InstanceSlots kDisplayListSlots{static_cast<int>(sizeof(ClassObject<display::DisplayList>)),
                                          dealloc_instance<display::DisplayList>, guard_unary<display_list_repr>,
                                          guard_length<display_list_len>};
constexpr InstanceSlots kPngSlots{static_cast<int>(sizeof(ClassObject<document::RenderedPng>)),
                                  dealloc_instance<document::RenderedPng>, guard_unary<png_repr>, guard_length<png_len>};

struct ClassTable {
  const char* qualified_name;
  const char* doc;  // nullptr: __doc__ is None
  PyGetSetDef* properties;
  PyMethodDef* methods;  // nullptr: none
  bool has_len;
  InstanceSlots instance{};
};

constexpr size_t kCount = static_cast<size_t>(ModuleClass::Count);

const std::array<ClassTable, kCount> kClasses{{
    {nullptr, nullptr, nullptr, nullptr, false},  // Document: document.cpp
    {},  // the nine views: view_classes.cpp
    {}, {}, {}, {}, {}, {}, {}, {},
    {"quillmere_docx.Layout",
     "A paginated document: the page boxes plus the display list that paints them.",
     kLayoutProperties, kLayoutMethods, true},
    {"quillmere_docx.DisplayList", "A paginated document as the renderer's drawing contract.",
     kDisplayListProperties, kDisplayListMethods, true, kDisplayListSlots},
    {"quillmere_docx.Png",
     "One rasterized page. `skipped_images` counts the image references the\nbackend could not "
     "resolve and left undrawn.",
     kPngProperties, kPngMethods, true, kPngSlots},
}};

struct BuiltSpec {
  std::array<PyType_Slot, 7> slots;
  PyType_Spec spec;
};

BuiltSpec build_spec(const ClassTable& t) {
  BuiltSpec b{};
  size_t n = 0;
  b.slots[n++] = {Py_tp_dealloc, reinterpret_cast<void*>(t.instance.dealloc)};
  b.slots[n++] = {Py_tp_getset, t.properties};
  b.slots[n++] = {Py_tp_repr, reinterpret_cast<void*>(t.instance.repr)};
  if (t.doc) b.slots[n++] = {Py_tp_doc, const_cast<char*>(t.doc)};
  if (t.methods) b.slots[n++] = {Py_tp_methods, t.methods};
  if (t.has_len) b.slots[n++] = {Py_sq_length, reinterpret_cast<void*>(t.instance.len)};
  b.slots[n] = {0, nullptr};
  b.spec = {t.qualified_name, t.instance.basicsize, 0, static_cast<unsigned int>(kClassFlags), nullptr};
  return b;
}

}  // namespace

PyObject* new_display_list_object(display::DisplayList value) {
  return new_instance<display::DisplayList>(ModuleClass::DisplayList, std::move(value));
}

PyObject* new_png_object(document::RenderedPng value) {
  return new_instance<document::RenderedPng>(ModuleClass::Png, std::move(value));
}

PyType_Spec& other_class_type_spec(ModuleClass c) {
  // Built on first use and kept: a type made from a spec refers to its slot tables.
  static std::array<BuiltSpec, kCount> specs = [] {
    std::array<BuiltSpec, kCount> all{};
    for (size_t i = 0; i < kCount; ++i)
      if (kClasses[i].qualified_name) all[i] = build_spec(kClasses[i]);
    return all;
  }();
  BuiltSpec& b = specs[static_cast<size_t>(c)];
  b.spec.slots = b.slots.data();
  return b.spec;
}

}  // namespace qmd::python
