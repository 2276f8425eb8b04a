// Layout, DisplayList and Png: each wraps the engine record of the call that made it and never
// refers back to a Document.
#include <fmt/format.h>

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "display_list/display_page.hpp"
#include "python/arg_binder.hpp"
#include "python/arg_convert.hpp"
#include "python/display_list_object.hpp"
#include "python/entry_guard.hpp"
#include "python/exceptions.hpp"
#include "python/json_bridge.hpp"
#include "python/layout_object.hpp"
#include "python/module_classes.hpp"
#include "python/os_error_raise.hpp"
#include "python/png_object.hpp"

namespace qmd::python {

namespace {

#define QMD_GETSET_END {nullptr, nullptr, nullptr, nullptr, nullptr}
// The step through void (*)() avoids a direct cast between unlike function types; the flags in
// kMethod tell the interpreter the real signature. A template with a comma in its arguments needs
// its own parentheses at the call, or the preprocessor would split it in two.
#define QMD_FASTCALL(f) \
  reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(guard_fastcall<f>))
constexpr int kMethod = METH_FASTCALL | METH_KEYWORDS;

// ---- Members shared by Layout, DisplayList and Png ----

constexpr const char kToDictDoc[] = QMD_DOC("to_dict($self)", "");
constexpr const char kWriteDoc[] = QMD_DOC("write($self, path)", "");
constexpr const char kFromJsonDoc[] = QMD_DOC(
    "from_json(text)", "Adopt a display list produced elsewhere, so it can be rasterized here.");

// The length is passed explicitly, so a zero byte inside the text does not cut it short. Bytes
// that are not valid UTF-8 give nullptr with UnicodeDecodeError set.
PyObject* new_str(const std::string& text) {
  return PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size()));
}

// The stored text through json.loads, a new dict on every call. `Text` gives the object's text.
template <ModuleClass C, const std::string& (*Text)(PyObject*)>
PyObject* to_dict(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  // One signature per instantiation, built at its first call, so Layout and DisplayList each bind
  // under their own class name.
  static const Signature sig(module_class_name(C), kToDictDoc);
  std::array<PyObject*, 0> a;
  if (!sig.bind(args, nargs, kwnames, a)) return nullptr;
  PyRef json_module = import_json_module();
  if (!json_module) return nullptr;
  return json_loads_with_module(json_module.get(), Text(self)).release();
}

// The stored bytes go through the file writer of save_path: a temporary file renamed over the
// target, so a failed write leaves the target as it was. The lock is released for the file
// operation only.
template <ModuleClass C, const std::string& (*Bytes)(PyObject*)>
PyObject* write(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static const Signature sig(module_class_name(C), kWriteDoc);
  std::array<PyObject*, 1> a;
  if (!sig.bind(args, nargs, kwnames, a)) return nullptr;
  PathArg path;
  if (!path_arg(a[0], "path", path)) return nullptr;
  // A reference into the object's record, not a copy. It stays valid while the lock is released
  // because the caller holds a reference to `self` for the length of the call.
  const std::string& bytes = Bytes(self);
  auto written = without_gil([&] { return replace_whole_file(path.encoded, bytes); });
  // Raised only after without_gil has returned, because building the exception needs the
  // interpreter lock.
  if (!written.ok()) return raise_file_error(written.error(), path.text.get());
  Py_RETURN_NONE;
}

// ---- Layout ----

const document::LayoutRecord& layout_of(PyObject* self) { return payload_of<document::LayoutRecord>(self); }
// Has the signature that the template parameters `Text` and `Bytes` ask for, so one accessor feeds
// to_dict, write and the json property.
const std::string& layout_text(PyObject* self) { return layout_of(self).json; }

PyObject* layout_json(PyObject* self, void*) { return new_str(layout_text(self)); }

PyObject* layout_pages(PyObject* self, void*) { return PyLong_FromUnsignedLongLong(layout_of(self).pages); }

// A deep copy at every access: what is done with one copy reaches neither the Layout nor another.
PyObject* layout_display_list(PyObject* self, void*) { return new_display_list_object(layout_of(self).display_list); }

// A page count too large for the length slot cannot be, since every page is a record in memory.
Py_ssize_t layout_len(PyObject* self) { return static_cast<Py_ssize_t>(layout_of(self).pages); }

PyObject* layout_repr(PyObject* self) { return new_str(fmt::format("Layout(pages={})", layout_of(self).pages)); }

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
  // A refused text becomes a ValueError carrying the reader's own description after the prefix.
  if (!read.ok()) return raise_message(PyExc_ValueError, "invalid display list: " + read.error().to_string());
  return new_display_list_object(std::move(read).value());
}

const std::string& display_list_text(PyObject* self) { return display_list_of(self).json(); }

PyObject* display_list_json(PyObject* self, void*) { return new_str(display_list_text(self)); }

PyObject* display_list_primitives(PyObject* self, void*) {
  return PyLong_FromUnsignedLongLong(display_list_of(self).page_primitive_count());
}

PyObject* display_list_contract_version(PyObject* self, void*) {
  // Tests whether a version is present, not its value: a version of 0 comes back as 0, and only an
  // absent one as None.
  const std::optional<uint32_t> version = display_list_of(self).contract_version();
  if (!version) Py_RETURN_NONE;
  return PyLong_FromUnsignedLong(*version);
}

Py_ssize_t display_list_len(PyObject* self) { return static_cast<Py_ssize_t>(display_list_of(self).pages().size()); }

PyObject* display_list_repr(PyObject* self) {
  const display::DisplayList& list = display_list_of(self);
  return new_str(fmt::format("DisplayList(pages={}, primitives={})", list.pages().size(),
                             list.page_primitive_count()));
}

// ---- Png ----

const document::RenderedPng& png_of(PyObject* self) { return payload_of<document::RenderedPng>(self); }

const std::string& png_data(PyObject* self) { return png_of(self).bytes; }

PyObject* png_bytes(PyObject* self, void*) {
  // Each access copies the data into a new bytes object, which therefore stays valid after the Png
  // is gone.
  const std::string& bytes = png_data(self);
  return PyBytes_FromStringAndSize(bytes.data(), static_cast<Py_ssize_t>(bytes.size()));
}

PyObject* png_skipped_images(PyObject* self, void*) {
  return PyLong_FromUnsignedLongLong(png_of(self).skipped_images);
}

// Counts encoded bytes, whereas len() of the other two classes counts pages.
Py_ssize_t png_len(PyObject* self) { return static_cast<Py_ssize_t>(png_of(self).bytes.size()); }

PyObject* png_repr(PyObject* self) {
  const document::RenderedPng& png = png_of(self);
  return new_str(fmt::format("Png(bytes={}, skipped_images={})", png.bytes.size(), png.skipped_images));
}

// ---- Members of each class ----

PyGetSetDef kLayoutProperties[] = {
    {"pages", guard_getter<layout_pages>, nullptr, nullptr, nullptr},
    {"display_list", guard_getter<layout_display_list>, nullptr, nullptr, nullptr},
    {"json", guard_getter<layout_json>, nullptr, nullptr, nullptr},
    QMD_GETSET_END,
};
// The setter entry of each property is nullptr, so assigning to one from Python raises
// AttributeError.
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
    {"to_dict", QMD_FASTCALL((to_dict<ModuleClass::Layout, layout_text>)), kMethod, kToDictDoc},
    {"write", QMD_FASTCALL((write<ModuleClass::Layout, layout_text>)), kMethod, kWriteDoc},
    {nullptr, nullptr, 0, nullptr},
};
// METH_STATIC lets from_json be called on the class without an instance, which is why its handler
// leaves the first parameter unnamed and unused.
PyMethodDef kDisplayListMethods[] = {
    {"from_json", QMD_FASTCALL(display_list_from_json), kMethod | METH_STATIC, kFromJsonDoc},
    {"to_dict", QMD_FASTCALL((to_dict<ModuleClass::DisplayList, display_list_text>)), kMethod, kToDictDoc},
    {"write", QMD_FASTCALL((write<ModuleClass::DisplayList, display_list_text>)), kMethod, kWriteDoc},
    {nullptr, nullptr, 0, nullptr},
};
// There is no to_dict here, since the stored bytes are an image and not JSON text.
PyMethodDef kPngMethods[] = {
    {"write", QMD_FASTCALL((write<ModuleClass::Png, png_data>)), kMethod, kWriteDoc},
    {nullptr, nullptr, 0, nullptr},
};

// ---- Specs ----

// The instance layout and slots of a class.
struct InstanceSlots {
  int basicsize = 0;
  destructor dealloc = nullptr;
  reprfunc repr = nullptr;
  lenfunc len = nullptr;
};

// Takes the size and the deallocator from the same `Payload`, so the memory reserved fits the
// record that dealloc_instance destroys. `Repr` and `Len` are template arguments because the
// guards are instantiated around them.
template <class Payload, auto Repr, auto Len>
constexpr InstanceSlots instance_slots() {
  return {static_cast<int>(sizeof(ClassObject<Payload>)), dealloc_instance<Payload>, guard_unary<Repr>,
          guard_length<Len>};
}

// The record type named for a class here must match the one in its new_..._object function and its
// ..._of accessor. payload_of casts without a check, so a mismatch would compile and then read the
// wrong layout.
constexpr InstanceSlots kLayoutSlots = instance_slots<document::LayoutRecord, layout_repr, layout_len>();
constexpr InstanceSlots kDisplayListSlots =
    instance_slots<display::DisplayList, display_list_repr, display_list_len>();
constexpr InstanceSlots kPngSlots = instance_slots<document::RenderedPng, png_repr, png_len>();

struct ClassTable {
  // nullptr marks a class whose spec is not built from this table; other_class_type_spec skips
  // such rows.
  const char* qualified_name;
  const char* doc;  // nullptr: __doc__ is None
  // A static array ended by an all-null entry; the type goes on using it after creation.
  PyGetSetDef* properties;
  PyMethodDef* methods;  // nullptr: none
  bool has_len;
  InstanceSlots instance{};
};

constexpr size_t kCount = static_cast<size_t>(ModuleClass::Count);

// Rows are indexed by ModuleClass, so their order must follow the enumerators. Layout has the
// value 10 and comes after one Document row and nine empty view rows; a new class in the
// enumeration needs a row at the same place.
const std::array<ClassTable, kCount> kClasses{{
    {nullptr, nullptr, nullptr, nullptr, false},  // Document: document.cpp
    {},  // the nine views: view_classes.cpp
    {}, {}, {}, {}, {}, {}, {}, {},
    {"quillmere_docx.Layout",
     "A paginated document: the page boxes plus the display list that paints them.",
     kLayoutProperties, kLayoutMethods, true, kLayoutSlots},
    {"quillmere_docx.DisplayList", "A paginated document as the renderer's drawing contract.",
     kDisplayListProperties, kDisplayListMethods, true, kDisplayListSlots},
    {"quillmere_docx.Png",
     "One rasterized page. `skipped_images` counts the image references the\nbackend could not "
     "resolve and left undrawn.",
     kPngProperties, kPngMethods, true, kPngSlots},
}};

struct BuiltSpec {
  // Room for the fullest class: dealloc, getset, repr, doc, methods and length make six, and the
  // zero entry that ends the list is the seventh. Another kind of slot needs a larger array.
  std::array<PyType_Slot, 7> slots;
  PyType_Spec spec;
};

// Optional slots are added only when the row has them and `n` moves on only then, so no gap
// arises. A gap would be a zero entry, which ends the list early.
BuiltSpec build_spec(const ClassTable& t) {
  BuiltSpec b{};
  size_t n = 0;
  b.slots[n++] = {Py_tp_dealloc, reinterpret_cast<void*>(t.instance.dealloc)};
  b.slots[n++] = {Py_tp_getset, t.properties};
  b.slots[n++] = {Py_tp_repr, reinterpret_cast<void*>(t.instance.repr)};
  if (t.doc) b.slots[n++] = {Py_tp_doc, const_cast<char*>(t.doc)};
  if (t.methods) b.slots[n++] = {Py_tp_methods, t.methods};
  // These classes define no truth slot, so the length also decides truth: a Layout with 0 pages is
  // false in a condition.
  if (t.has_len) b.slots[n++] = {Py_sq_length, reinterpret_cast<void*>(t.instance.len)};
  b.slots[n] = {0, nullptr};
  // The slots pointer stays null here, because `b` is returned by value and its array may end up
  // at another address. The 0 after the basic size is the item size: instances have no
  // variable-length part.
  b.spec = {t.qualified_name, t.instance.basicsize, 0, static_cast<unsigned int>(kClassFlags), nullptr};
  return b;
}

}  // namespace

// The record is moved into the new instance, which owns it until dealloc_instance destroys it.
PyObject* new_layout_object(document::LayoutRecord value) {
  return new_instance<document::LayoutRecord>(ModuleClass::Layout, std::move(value));
}

// Taking the list by value leaves the choice to the caller: from_json moves its result in, while
// layout_display_list passes a const reference and so gets a copy.
PyObject* new_display_list_object(display::DisplayList value) {
  return new_instance<display::DisplayList>(ModuleClass::DisplayList, std::move(value));
}

PyObject* new_png_object(document::RenderedPng value) {
  return new_instance<document::RenderedPng>(ModuleClass::Png, std::move(value));
}

// Meant for Layout, DisplayList and Png; the entry of another class stays zeroed, without name or
// slots.
PyType_Spec& other_class_type_spec(ModuleClass c) {
  // Built on first use and kept: a type made from a spec refers to its slot tables.
  static std::array<BuiltSpec, kCount> specs = [] {
    std::array<BuiltSpec, kCount> all{};
    for (size_t i = 0; i < kCount; ++i)
      if (kClasses[i].qualified_name) all[i] = build_spec(kClasses[i]);
    return all;
  }();
  BuiltSpec& b = specs[static_cast<size_t>(c)];
  // Set once the array is in its final place, so the pointer names the slots stored beside this
  // spec. Later calls store the same address again.
  b.spec.slots = b.slots.data();
  return b.spec;
}

}  // namespace qmd::python
