#include "python/test_hooks.hpp"

#ifdef QMD_PYTHON_TEST_HOOKS

#include <chrono>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/worker_threads.hpp"
#include "docx_document/document_save.hpp"
#include "docx_document/source_probe.hpp"
#include "docx_document/table_seeding_check.hpp"
#include "docx_read/package_opener.hpp"
#include "opc/zip_writer.hpp"
#include "python/document.hpp"
#include "python/engine_error_raise.hpp"
#include "python/entry_guard.hpp"
#include "python/exceptions.hpp"
#include "python/json_bridge.hpp"
#include "python/module_classes.hpp"
#include "python/parse_limits_dict.hpp"
#include "python/plain_json_text.hpp"
#include "python/py_ref.hpp"
#include "python/result_objects.hpp"
#include "python/view_objects.hpp"

namespace qmd::python {

namespace {

// The record a `limits` value (None or a dict) reads as, as {key: value} in field order.
PyObject* parse_limits(PyObject*, PyObject* limits) {
  if (limits != Py_None && !PyDict_Check(limits)) {
    return raise_message(PyExc_TypeError, "limits must be None or a dict");
  }
  auto read = read_parse_limits(limits);
  if (!read) return nullptr;
  PyRef out = PyRef::steal(PyDict_New());
  if (!out) return nullptr;
  for (const auto& f : opc::kParseLimitFields) {
    PyRef value = PyRef::steal(PyLong_FromUnsignedLongLong((*read).*(f.field)));
    const std::string key(f.key);
    if (!value || PyDict_SetItemString(out.get(), key.c_str(), value.get()) != 0) return nullptr;
  }
  return out.release();
}

// Raises a sample failure of the module boundary, chosen by name.
PyObject* raise_sample(PyObject*, PyObject* name_object) {
  const char* utf8 = PyUnicode_Check(name_object)
                         ? PyUnicode_AsUTF8AndSize(name_object, nullptr)
                         : nullptr;
  if (!utf8) return raise_message(PyExc_TypeError, "the sample's name must be a str");
  const std::string_view name(utf8);
  using namespace engine_error;
  if (name == "Package")
    return raise_engine_error({Package{opc::container_error("not a zip archive")}});
  if (name == "ParagraphNotFound") return raise_engine_error({ParagraphNotFound{"\"ab\""}});
  if (name == "NotPlainParagraph") return raise_engine_error({NotPlainParagraph{"\"ab\""}});
  if (name == "StoryEdit") return raise_engine_error({StoryEdit{{edit::story_edit::StoryAlreadyExists{"body"}}}});
  if (name == "EditRejected") {
    return raise_engine_error(
        {EditRejected{edit::lift_story_edit_error({edit::story_edit::FinalParagraphMerge{"body", 12}})}});
  }
  if (name == "RenderPixelCap") return raise_engine_error({RenderPixelCap{16777216, 5000, 4000}});
  if (name == "LayoutInput") return raise_engine_error({LayoutInput{2, "columns"}});
  if (name == "InvalidInput")
    return raise_engine_error({InvalidInput{"image relationship id is empty"}});
  if (name == "ExportRefused") {
    return raise_engine_error({ExportRefused{ExportRefusalCode::InvalidOptions, std::nullopt,
                                             "maxBlocks must be at least 1"}});
  }
  if (name == "ExportRefusedWithTarget") {
    return raise_engine_error({ExportRefused{ExportRefusalCode::StaleDocument,
                                             R"({"story":"body","block":2})", "say \"x\"\n"}});
  }
  if (name == "JsonWriterFailure") {
    return json_loads_text(make_err(JsonWriteFailure{"number is not finite", 0, 0})).release();
  }
  if (name == "JsonWriterFailureAt") {
    return json_loads_text(make_err(JsonWriteFailure{"bad text", 3, 7})).release();
  }
  if (name == "JsonText")
    return json_loads_text(std::string(R"({"b":1,"a":[true,null]})")).release();
  if (name == "bad_alloc") throw std::bad_alloc();
  if (name == "bad_alloc_without_gil") {
    without_gil([] { throw std::bad_alloc(); });
    Py_RETURN_NONE;
  }
  if (name == "exhausted_allocation") {
    // A request no allocator can meet: the global operator new must throw, not end the process.
    void* block = ::operator new(std::size_t{1} << 60);
    ::operator delete(block);
    Py_RETURN_NONE;
  }
  if (name == "logic_error") throw std::logic_error("broken invariant");
  return raise_message(PyExc_ValueError, "unknown sample");
}

// One view of each kind, built from hand-made records, so the view classes can be looked at
// before documents hold such content: (paragraph, table, section, header, structure, edit).
PyObject* sample_views(PyObject*, PyObject*) {
  auto run = [](std::vector<docx::RunContent> content) {
    docx::Run r;
    r.content = std::move(content);
    return r;
  };
  docx::Run first = run({docx::TextItem{"say \"hi\"", std::nullopt}, docx::TabItem{}});
  docx::TextFormatting f;
  f.bold = true;
  f.italic = false;
  f.underline = docx::UnderlineValue{"double", std::nullopt};
  f.font_size = 21;  // half-points
  f.font_family = docx::FontFamily{};
  f.font_family->ascii = "";
  f.color = docx::ColorValue{};
  f.color->rgb = "FF0000";
  f.style_id = "Strong";
  first.formatting = std::move(f);
  docx::Paragraph record;
  record.para_id = "0A1B2C3D";
  record.formatting = docx::ParagraphFormatting{};
  record.formatting->style_id = "Heading1";
  record.content = {docx::InlineNode(std::move(first)),
                    docx::InlineNode(run({docx::TextItem{"e\xCC\x81", std::nullopt}}))};
  const ParagraphView paragraph(std::make_shared<const docx::Paragraph>(std::move(record)));
  docx::Paragraph empty_record;
  empty_record.para_id = "0A1B2C3D";
  const ParagraphView empty(std::make_shared<const docx::Paragraph>(std::move(empty_record)));

  // The cells' texts are set by hand, apart from what their paragraphs show.
  auto inner = std::make_shared<TableView>();
  inner->rows.push_back({{{{paragraph}, {}, "inner"}}});
  auto table = std::make_shared<TableView>();
  table->column_widths = std::vector<double>{1440.0, 2880.5};
  table->rows.push_back({{{{paragraph}, {inner}, "a"}, {{}, {}, ""}}});

  auto section = std::make_shared<SectionView>();
  section->page_width = 12240;
  section->orientation = "landscape";
  section->paragraphs = {empty};
  auto header =
      std::make_shared<HeaderFooterView>(HeaderFooterView{"rId9", "default", {paragraph}});
  auto structure =
      std::make_shared<StructureView>(StructureView{1, 2, 3, 4, 5, 6, (uint64_t{1} << 63)});
  auto edit = std::make_shared<EditView>();
  edit->start = 3;
  edit->new_para_ids = {"00000001"};

  PyRef items[] = {
      PyRef::steal(new_view_object(paragraph)),
      PyRef::steal(new_view_object(SharedTableView(table))),
      PyRef::steal(new_view_object(SharedSectionView(section))),
      PyRef::steal(new_view_object(SharedHeaderFooterView(header))),
      PyRef::steal(new_view_object(std::shared_ptr<const StructureView>(structure))),
      PyRef::steal(new_view_object(std::shared_ptr<const EditView>(edit))),
  };
  for (const PyRef& item : items)
    if (!item) return nullptr;
  return PyTuple_Pack(6, items[0].get(), items[1].get(), items[2].get(), items[3].get(),
                      items[4].get(), items[5].get());
}

// Where a Document's open spent its time, in seconds: {"inflate", "read", "finish"}. The
// benchmarks print it beside their own wall times.
PyObject* open_phase_times(PyObject*, PyObject* document) {
  PyTypeObject* type = module_class(ModuleClass::Document);
  if (!type) return nullptr;
  if (Py_TYPE(document) != type) return raise_message(PyExc_TypeError, "expected a Document");
  const OpenedDocument* state = payload_of<DocumentRecord>(document).state.get();
  if (!state) return raise_message(PyExc_ValueError, "the document holds no state");
  const docx::OpenPhaseTimes& t = state->open_phase_times;
  auto seconds = [](std::chrono::nanoseconds d) { return std::chrono::duration<double>(d).count(); };
  return Py_BuildValue("{s:d,s:d,s:d}", "inflate", seconds(t.inflate), "read", seconds(t.read), "finish",
                       seconds(t.finish));
}

// The story source map of a package (bytes) for a request (a JSON str) that describes the
// seeding's raw blocks, comments and headers, as a dict; a malformed request raises ValueError.
PyObject* story_sources(PyObject*, PyObject* args) {
  PyObject* package_object = nullptr;
  PyObject* request_object = nullptr;
  if (!PyArg_ParseTuple(args, "OO", &package_object, &request_object)) return nullptr;
  char* package = nullptr;
  Py_ssize_t package_size = 0;
  if (!PyBytes_Check(package_object) || PyBytes_AsStringAndSize(package_object, &package, &package_size) != 0)
    return raise_message(PyExc_TypeError, "the package must be bytes");
  Py_ssize_t request_size = 0;
  const char* request =
      PyUnicode_Check(request_object) ? PyUnicode_AsUTF8AndSize(request_object, &request_size) : nullptr;
  if (!request) return raise_message(PyExc_TypeError, "the request must be a str");
  const std::string_view package_bytes(package, static_cast<size_t>(package_size));
  const std::string_view request_text(request, static_cast<size_t>(request_size));
  auto probed = without_gil([&] { return document::probe_story_sources(package_bytes, request_text); });
  if (!probed.ok()) return raise_message(PyExc_ValueError, probed.error().c_str());
  return json_loads_text(JsonWriteResult(std::move(probed.value()))).release();
}

// Opens package bytes asking for the canonical digest, which no Document open does:
// (the digest input in Base64, the digest), for a check against an independent SHA-256.
PyObject* canonical_digest(PyObject*, PyObject* data) {
  if (!PyBytes_Check(data)) return raise_message(PyExc_TypeError, "expected bytes");
  char* buffer = nullptr;
  Py_ssize_t size = 0;
  if (PyBytes_AsStringAndSize(data, &buffer, &size) != 0) return nullptr;
  const std::string_view bytes(buffer, static_cast<size_t>(size));
  docx::OpenRequest request;
  request.compute_canonical_digest = true;
  auto opened = docx::open_package(bytes, std::move(request), opc::ParseLimits{});
  if (!opened.ok()) return raise_engine_error({engine_error::Package{opened.error()}});
  if (!opened->canonical_text || !opened->canonical_digest) {
    return raise_message(PyExc_AssertionError, "the open kept no canonical digest");
  }
  PyRef text = PyRef::steal(PyUnicode_FromStringAndSize(opened->canonical_text->data(),
                                                        static_cast<Py_ssize_t>(opened->canonical_text->size())));
  PyRef digest = PyRef::steal(PyUnicode_FromStringAndSize(opened->canonical_digest->data(),
                                                          static_cast<Py_ssize_t>(opened->canonical_digest->size())));
  if (!text || !digest) return nullptr;
  return PyTuple_Pack(2, text.get(), digest.get());
}

// A table's JSON form seeded as a table embed would be: {"attributes", "rows": [...]} (see
// seeded_table_json for the request's members).
PyObject* seed_table(PyObject*, PyObject* request) {
  Py_ssize_t size = 0;
  const char* utf8 = PyUnicode_Check(request) ? PyUnicode_AsUTF8AndSize(request, &size) : nullptr;
  if (!utf8) return raise_message(PyExc_TypeError, "the request must be a JSON str");
  auto seeded = document::seeded_table_json(std::string_view(utf8, static_cast<size_t>(size)));
  if (!seeded.ok()) return raise_engine_error(seeded.error());
  return json_loads_text(*seeded).release();
}

// The archive the save's zip writer makes of [(name, bytes), ...], so that an outside zip reader
// can check every header field; a refusal raises as the save would.
PyObject* zip_package(PyObject*, PyObject* parts) {
  const Py_ssize_t count = PySequence_Size(parts);
  if (count < 0) return nullptr;
  std::vector<PyRef> items;  // keep the texts and bytes alive while the writer reads them
  std::vector<opc::ZipEntryInput> entries;
  for (Py_ssize_t i = 0; i < count; ++i) {
    PyRef item = PyRef::steal(PySequence_GetItem(parts, i));
    if (!item) return nullptr;
    PyObject* name_object = PyTuple_Check(item.get()) && PyTuple_Size(item.get()) == 2
                                ? PyTuple_GetItem(item.get(), 0) : nullptr;
    PyObject* bytes_object = name_object ? PyTuple_GetItem(item.get(), 1) : nullptr;
    Py_ssize_t name_size = 0;
    const char* name = name_object && PyUnicode_Check(name_object)
                           ? PyUnicode_AsUTF8AndSize(name_object, &name_size) : nullptr;
    char* bytes = nullptr;
    Py_ssize_t bytes_size = 0;
    if (!name || !PyBytes_Check(bytes_object) || PyBytes_AsStringAndSize(bytes_object, &bytes, &bytes_size) != 0) {
      if (!PyErr_Occurred()) raise_message(PyExc_TypeError, "expected (str, bytes) pairs");
      return nullptr;
    }
    entries.push_back({std::string_view(name, static_cast<size_t>(name_size)),
                       std::string_view(bytes, static_cast<size_t>(bytes_size))});
    items.push_back(std::move(item));
  }
  auto archive = opc::write_zip_package(entries);
  if (!archive.ok()) return raise_engine_error({engine_error::Package{std::move(archive).error()}});
  return PyBytes_FromStringAndSize(archive.value().data(), static_cast<Py_ssize_t>(archive.value().size()));
}

// Calls `callable()` while the Document is taken for exclusive use, as an edit holds it, and
// returns what it returns: how a test meets the borrow refusals of the shared methods.
PyObject* while_exclusively_borrowed(PyObject*, PyObject* args) {
  PyObject* document = nullptr;
  PyObject* callable = nullptr;
  if (!PyArg_ParseTuple(args, "OO", &document, &callable)) return nullptr;
  PyTypeObject* type = module_class(ModuleClass::Document);
  if (!type) return nullptr;
  if (Py_TYPE(document) != type) return raise_message(PyExc_TypeError, "expected a Document");
  DocumentBorrow borrow(document, DocumentBorrow::Mode::Exclusive);
  if (!borrow.held()) return nullptr;
  return PyObject_CallNoArgs(callable);
}

// The objects the binding builds of a compact JSON text (a str), as an export's result is built.
PyObject* result_objects_of(PyObject*, PyObject* text) {
  Py_ssize_t size = 0;
  const char* utf8 = PyUnicode_Check(text) ? PyUnicode_AsUTF8AndSize(text, &size) : nullptr;
  if (!utf8) return raise_message(PyExc_TypeError, "expected a str");
  return result_objects(std::string_view(utf8, static_cast<size_t>(size))).release();
}

thread_local bool t_text_results = false;

// Calls `callable()` with the exports and listings of this thread answered by the engine's compact
// JSON text read by the interpreter's json module: what the objects built from the records must
// equal, key order and value types included.
PyObject* with_text_results(PyObject*, PyObject* callable) {
  t_text_results = true;
  PyObject* result = PyObject_CallNoArgs(callable);
  t_text_results = false;
  return result;
}

// A Document saved on a road the test picks: with None, the full rewrite alone; with a list of
// str, the selective road for those changed paragraphs (falling back as a save does).
PyObject* save_road(PyObject*, PyObject* args) {
  PyObject* document = nullptr;
  PyObject* changed = nullptr;
  if (!PyArg_ParseTuple(args, "OO", &document, &changed)) return nullptr;
  PyTypeObject* type = module_class(ModuleClass::Document);
  if (!type) return nullptr;
  if (Py_TYPE(document) != type) return raise_message(PyExc_TypeError, "expected a Document");
  const OpenedDocument* state = payload_of<DocumentRecord>(document).state.get();
  if (!state) return raise_message(PyExc_ValueError, "the document holds no state");
  document::SaveOptions options;
  if (changed == Py_None) {
    options.full_road_only = true;
  } else {
    std::vector<std::string> ids;
    const Py_ssize_t count = PySequence_Size(changed);
    if (count < 0) return nullptr;
    for (Py_ssize_t i = 0; i < count; ++i) {
      PyRef item = PyRef::steal(PySequence_GetItem(changed, i));
      Py_ssize_t size = 0;
      const char* utf8 = item && PyUnicode_Check(item.get()) ? PyUnicode_AsUTF8AndSize(item.get(), &size) : nullptr;
      if (!utf8) return PyErr_Occurred() ? nullptr : raise_message(PyExc_TypeError, "changed ids must be str");
      ids.emplace_back(utf8, static_cast<size_t>(size));
    }
    options.changed_paragraph_ids = std::move(ids);
  }
  auto saved = document::save_document(*state, options);
  if (!saved.ok()) return raise_engine_error(saved.error());
  return PyBytes_FromStringAndSize(saved.value().data(), static_cast<Py_ssize_t>(saved.value().size()));
}

// The worker threads started since the last call, and the most at work at once:
// (started, most_at_once). The counts start again from here.
PyObject* worker_threads(PyObject*, PyObject*) {
  const WorkerThreadCounts counts = worker_thread_counts();
  reset_worker_thread_counts();
  return Py_BuildValue("(nI)", static_cast<Py_ssize_t>(counts.started), counts.most_at_once);
}

// What a Document's registrations hold: ({chain key: [FontId, ...]}, faces counted, faces in
// the store, {image key: bytes}).
PyObject* registrations(PyObject*, PyObject* document) {
  const OpenedDocument* state = opened_state(document);
  if (!state) return nullptr;
  PyRef chains = PyRef::steal(PyDict_New());
  PyRef images = PyRef::steal(PyDict_New());
  if (!chains || !images) return nullptr;
  for (const auto& [key, ids] : state->font_chains) {
    PyRef list = PyRef::steal(PyList_New(0));
    if (!list) return nullptr;
    for (const auto id : ids) {
      PyRef value = PyRef::steal(PyLong_FromUnsignedLong(id));
      if (!value || PyList_Append(list.get(), value.get()) != 0) return nullptr;
    }
    PyRef name = PyRef::steal(PyUnicode_FromStringAndSize(key.data(), static_cast<Py_ssize_t>(key.size())));
    if (!name || PyDict_SetItem(chains.get(), name.get(), list.get()) != 0) return nullptr;
  }
  for (const auto& [key, bytes] : state->registered_images.entries()) {
    PyRef value = PyRef::steal(PyBytes_FromStringAndSize(bytes.data(), static_cast<Py_ssize_t>(bytes.size())));
    PyRef name = PyRef::steal(PyUnicode_FromStringAndSize(key.data(), static_cast<Py_ssize_t>(key.size())));
    if (!value || !name || PyDict_SetItem(images.get(), name.get(), value.get()) != 0) return nullptr;
  }
  return Py_BuildValue("(OKnO)", chains.get(), static_cast<unsigned long long>(state->registered_face_count),
                       static_cast<Py_ssize_t>(state->font_store.face_count()), images.get());
}

// The text Document.layout reads for `obj` without json.dumps, or None where dumps writes it.
PyObject* plain_json_text_of(PyObject*, PyObject* obj) {
  PyRef json = import_json_module();
  if (!json) return nullptr;
  const std::optional<std::string> text = plain_json_text(json.get(), obj);
  if (!text) Py_RETURN_NONE;
  return PyUnicode_FromStringAndSize(text->data(), static_cast<Py_ssize_t>(text->size()));
}

#define QMD_HOOK(name, f, flags)                                                           \
  PyMethodDef {                                                                            \
    name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(guard_binary<f>)), \
        flags, nullptr                                                                     \
  }

PyMethodDef kHooks[] = {
    QMD_HOOK("_parse_limits_for_tests", parse_limits, METH_O),
    QMD_HOOK("_raise_sample_for_tests", raise_sample, METH_O),
    QMD_HOOK("_sample_views_for_tests", sample_views, METH_NOARGS),
    QMD_HOOK("_open_phase_times_for_tests", open_phase_times, METH_O),
    QMD_HOOK("_chart_entries_for_tests", chart_entries, METH_O),
    QMD_HOOK("_body_drawing_items_for_tests", body_drawing_items, METH_O),
    QMD_HOOK("_body_drawing_sizes_for_tests", body_drawing_sizes, METH_O),
    QMD_HOOK("_story_sources_for_tests", story_sources, METH_VARARGS),
    QMD_HOOK("_canonical_digest_for_tests", canonical_digest, METH_O),
    QMD_HOOK("_seed_table_for_tests", seed_table, METH_O),
    QMD_HOOK("_zip_package_for_tests", zip_package, METH_O),
    QMD_HOOK("_while_exclusively_borrowed_for_tests", while_exclusively_borrowed, METH_VARARGS),
    QMD_HOOK("_save_road_for_tests", save_road, METH_VARARGS),
    QMD_HOOK("_worker_threads_for_tests", worker_threads, METH_NOARGS),
    QMD_HOOK("_registrations_for_tests", registrations, METH_O),
    QMD_HOOK("_with_text_results_for_tests", with_text_results, METH_O),
    QMD_HOOK("_result_objects_for_tests", result_objects_of, METH_O),
    QMD_HOOK("_plain_json_text_for_tests", plain_json_text_of, METH_O),
};

}  // namespace

const OpenedDocument* opened_state(PyObject* document) {
  PyTypeObject* type = module_class(ModuleClass::Document);
  if (!type) return nullptr;
  if (Py_TYPE(document) != type) {
    raise_message(PyExc_TypeError, "expected a Document");
    return nullptr;
  }
  const OpenedDocument* state = payload_of<DocumentRecord>(document).state.get();
  if (!state) raise_message(PyExc_ValueError, "the document holds no state");
  return state;
}

bool text_results_of_thread() { return t_text_results; }

bool add_test_hooks(PyObject* module) {
  for (PyMethodDef& def : kHooks) {
    PyRef function = PyRef::steal(PyCFunction_NewEx(&def, module, nullptr));
    if (!function || PyModule_AddObjectRef(module, def.ml_name, function.get()) != 0)
      return false;
  }
  return true;
}

}  // namespace qmd::python

#else

namespace qmd::python {
bool add_test_hooks(PyObject*) { return true; }
bool text_results_of_thread() { return false; }
}  // namespace qmd::python

#endif
