/*
 * Implements the Python Document class: construction from bytes or a path, read queries, edits,
 * saving, exports, layout and rendering. A method binds its arguments with a Signature read from
 * its own docstring, takes a DocumentBorrow, converts the values, calls the engine, and turns the
 * result into a Python object or exception. Readers borrow the state shared; setters, text
 * replacement and registration borrow it exclusively, so a change cannot overlap a call that has
 * released the interpreter lock. The tables at the end connect these functions, wrapped in guards,
 * to the type.
 */
#include "python/document.hpp"

#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "python/arg_binder.hpp"
#include "python/arg_convert.hpp"
#include "docx_document/content_control_listing.hpp"
#include "docx_document/document_queries.hpp"
#include "docx_document/document_save.hpp"
#include "docx_document/structured_export_call.hpp"
#include "docx_document/layout_call.hpp"
#include "docx_document/file_io.hpp"
#include "docx_document/paragraph_text_replacement.hpp"
#include "docx_document/registration.hpp"
#include "display_list/display_page.hpp"
#include "docx_document/render_call.hpp"
#include "python/engine_error_raise.hpp"
#include "base/quoted_literal.hpp"
#include "python/entry_guard.hpp"
#include "python/exceptions.hpp"
#include "python/json_bridge.hpp"
#include "python/layout_object.hpp"
#include "python/markdown_objects.hpp"
#include "python/record_objects.hpp"
#include "python/test_hooks.hpp"
#include "python/module_classes.hpp"
#include "python/os_error_raise.hpp"
#include "python/parse_limits_dict.hpp"
#include "python/plain_json_text.hpp"
#include "python/png_object.hpp"
#include "python/py_ref.hpp"
#include "python/py_values.hpp"
#include "python/view_objects.hpp"
#include "python/document_exports.hpp"

namespace qmd::python {

// Takes the borrow without waiting. If it is refused, RuntimeError is set and flag_ is not pointed
// at the flag, so callers must test held() and return before touching the state.
DocumentBorrow::DocumentBorrow(PyObject* document, Mode mode) : mode_(mode) {
  BorrowFlag& flag = payload_of<DocumentRecord>(document).borrow;
  const bool taken = mode == Mode::Shared ? flag.try_share() : flag.try_exclusive();
  if (taken) {
    flag_ = &flag;
    return;
  }
  // A shared request is refused by an exclusive holder, while an exclusive one is refused by
  // holders of either kind, hence the two messages.
  const auto refusal = mode == Mode::Shared ? BorrowRefusal::AlreadyMutablyBorrowed
                                            : BorrowRefusal::AlreadyBorrowed;
  raise_message(PyExc_RuntimeError, borrow_refusal_message(refusal));
}

DocumentBorrow::~DocumentBorrow() {
  // A refused borrow took nothing, so it must give nothing back; releasing here would upset the
  // count of the borrow that stands.
  if (!flag_) return;
  if (mode_ == Mode::Shared) {
    flag_->release_shared();
  } else {
    flag_->release_exclusive();
  }
}

// Ownership of the state passes to the new Python object.
PyObject* new_document_object(std::unique_ptr<OpenedDocument> state) {
  return new_instance<DocumentRecord>(ModuleClass::Document, std::move(state));
}

namespace {

constexpr auto kShared = DocumentBorrow::Mode::Shared;
constexpr auto kExclusive = DocumentBorrow::Mode::Exclusive;

// ---- Docstrings: each member's text signature is also what the binder applies. ----

constexpr const char kOpenDoc[] = QMD_DOC("open(data, *, limits=None)", "");
constexpr const char kOpenPathDoc[] = QMD_DOC("open_path(path, *, limits=None)", "");
constexpr const char kStructureDoc[] = QMD_DOC("structure($self)", "");
constexpr const char kParagraphsDoc[] = QMD_DOC(
    "paragraphs($self)", "Every paragraph in the body, table cells and content controls included.");
constexpr const char kTablesDoc[] = QMD_DOC("tables($self)", "");
constexpr const char kSectionsDoc[] = QMD_DOC("sections($self)", "");
constexpr const char kHeadersDoc[] = QMD_DOC("headers($self)", "");
constexpr const char kFootersDoc[] = QMD_DOC("footers($self)", "");
constexpr const char kParagraphDoc[] =
    QMD_DOC("paragraph($self, paragraph)", "One paragraph by ID or by index into the body.");
constexpr const char kReplaceTextDoc[] = QMD_DOC(
    "replace_text($self, para_id, text)",
    "Rewrite one paragraph's text, keeping its style and run formatting.\n\nRaises `KeyError` "
    "for an unknown ID and `UnsupportedEditError` for a\nparagraph the engine cannot rebuild "
    "from a single run.");
constexpr const char kExportStructuredDoc[] = QMD_DOC(
    "export_structured($self, *, revision_view, stories=None, include_formatting=True, "
    "max_blocks=10000, max_bytes=8388608)",
    "Export the document as read-only structured content: a dict with the\ncamelCase "
    "`schemaVersion: 1` schema, anchors scoped to this snapshot.\n\nRaises `ExportError` when "
    "the options are unusable (a limit out of range\nor no stories selected); its `failure` is "
    "the refusal as a dict.");
constexpr const char kExportMarkdownDoc[] = QMD_DOC(
    "export_markdown($self, *, revision_view, stories=None, include_formatting=True, "
    "max_blocks=10000, max_bytes=8388608)",
    "`export_structured` rendered as Markdown: `{\"markdown\", \"anchors\",\n\"diagnostics\", "
    "\"truncated\"}`. Markdown keeps no Word layout.");
constexpr const char kListContentControlsDoc[] = QMD_DOC(
    "list_content_controls($self, *, stories=None, max_controls=10000, max_bytes=8388608)",
    "The content controls of the current model in document order, as the\ncamelCase snapshot "
    "dict. Ids and anchors address this snapshot.");
constexpr const char kFindContentControlsDoc[] = QMD_DOC(
    "find_content_controls($self, query, *, stories=None, max_controls=10000, "
    "max_bytes=8388608)",
    "The content controls matching `query` exactly: `{\"kind\": \"id\", \"controlId\"}`,\n"
    "`{\"kind\": \"tag\", \"tag\"}` or `{\"kind\": \"alias\", \"alias\"}`.");
constexpr const char kLayoutDoc[] = QMD_DOC(
    "layout($self, input)",
    "Paginate a `{\"measured\": [...], \"options\": {...}}` envelope.\n\nThe engine paginates "
    "blocks that were already measured; it does not\nmeasure them, so the envelope carries the "
    "metrics.");
constexpr const char kRegisterFontDoc[] = QMD_DOC(
    "register_font($self, family, data, *, bold=False, italic=False)",
    "Register a face for rasterization. No face is embedded in the wheel, so\ntext paints only "
    "in families registered here.");
constexpr const char kRegisterImageDoc[] = QMD_DOC(
    "register_image($self, rel_id, data, *, scope=\"body\", part=None)",
    "Supply the bytes behind one relationship id the display list left\nunresolved, scoped to "
    "the part that owns the id.");
constexpr const char kRenderPngDoc[] = QMD_DOC(
    "render_png($self, display_list, page=0)",
    "Rasterize one display-list page to deterministic PNG bytes.");
constexpr const char kSaveDoc[] =
    QMD_DOC("save($self, *, now=None, update_modified_date=False, modified_by=None)", "");
constexpr const char kSavePathDoc[] = QMD_DOC(
    "save_path($self, path, *, now=None, update_modified_date=False, modified_by=None)", "");

constexpr const char kAuthorDoc[] = "Stamped on every edit this document makes.";
constexpr const char kOriginDoc[] = "One of local, agent, remote, or system.";
constexpr const char kTimestampDoc[] =
    "The ISO-8601 clock reading edits and saves record. The engine has no\nclock of its own, so "
    "it defaults to the epoch and output stays\nreproducible until you set one.";
constexpr const char kParagraphIdsDoc[] =
    "Body paragraph IDs in document order, each addressing one paragraph. A\nparagraph that "
    "repeats an earlier paragraph's ID reads as a fresh one,\nwhich a save writes once the "
    "paragraph is edited. A paragraph Word never\nstamped with a `w14:paraId` reads as `None` "
    "and cannot be edited by ID.";
constexpr const char kWarningsDoc[] =
    "What the parser could not represent. Parsing still succeeded.";
constexpr const char kTemplateVariablesDoc[] =
    "`{{name}}` placeholders the parser found in body text.";

// The slots bind fills, one per parameter of the signature. N must equal the parameter count,
// "$self" not counted, or bind raises SystemError on every call.
template <size_t N>
using Args = std::array<PyObject*, N>;

// ---- Opening ----

// The engine side of both openings, with the interpreter lock released; the bytes are moved in
// and released before the lock is taken back.
PyObject* open_into_document(std::string bytes, const opc::ParseLimits& limits) {
  // The lambda refers to locals of this frame, which is sound because without_gil runs it before
  // returning. No Python object may be touched inside it.
  auto opened = without_gil([&] { return open_document(std::move(bytes), limits); });
  if (!opened.ok()) return raise_engine_error(opened.error());
  return new_document_object(std::move(opened).value());
}

PyObject* document_open(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  // Parsed on the first call and kept for later ones; the initialization of a local static is
  // thread-safe.
  static const Signature sig("Document", kOpenDoc);
  Args<2> a;
  // After a successful bind the slots hold borrowed references, with null for an argument left
  // out. Here a[0] is data and a[1] is limits, the order of the docstring.
  if (!sig.bind(args, nargs, kwnames, a)) return nullptr;
  std::string_view data;
  if (!bytes_arg(a[0], "data", data)) return nullptr;
  if (!optional_dict_arg(a[1], "limits")) return nullptr;
  // Read while the interpreter lock is held, since it walks a Python dict. A null or None value
  // has already passed the check above.
  auto limits = read_parse_limits(a[1]);
  if (!limits) return nullptr;
  // The engine owns its copy: the bytes object is not read once the lock is released.
  return open_into_document(std::string(data), *limits);
}

PyObject* document_open_path(PyObject*, PyObject* const* args, Py_ssize_t nargs,
                             PyObject* kwnames) {
  static const Signature sig("Document", kOpenPathDoc);
  Args<2> a;
  if (!sig.bind(args, nargs, kwnames, a)) return nullptr;
  PathArg path;
  if (!path_arg(a[0], "path", path)) return nullptr;
  // Only the type is checked at this point, so a limits argument that is not a dict is refused
  // before the file is touched. Its entries are read after the file.
  if (!optional_dict_arg(a[1], "limits")) return nullptr;
  // The file is read before the limits: a file error wins over a bad limits dictionary.
  auto bytes = without_gil([&] { return read_whole_file(path.encoded); });
  // The error carries the path as the str Python gave, not the encoded bytes used to open the
  // file.
  if (!bytes.ok()) return raise_file_error(bytes.error(), path.text.get());
  auto limits = read_parse_limits(a[1]);
  if (!limits) return nullptr;
  return open_into_document(std::move(bytes).value(), *limits);
}

// ---- Queries ----

OpenedDocument& state_of(PyObject* self) { return *payload_of<DocumentRecord>(self).state; }
DocumentStories stories_of(const OpenedDocument& d) { return document_stories(d); }

// The methods that take nothing but the document and read it shared.
template <const char* Doc, PyObject* (*Read)(const OpenedDocument&)>
PyObject* shared_query(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                       PyObject* kwnames) {
  // Doc is a template parameter, so each instantiation has its own static Signature, and the
  // method name in its messages comes from its own docstring.
  static const Signature sig("Document", Doc);
  // No slots: the signatures used here list nothing but "$self", so any argument at all is refused
  // by bind.
  Args<0> a;
  if (!sig.bind(args, nargs, kwnames, a)) return nullptr;
  // Held until return, so the state cannot be changed while Read walks it and builds its Python
  // objects.
  DocumentBorrow borrow(self, kShared);
  if (!borrow.held()) return nullptr;
  return Read(state_of(self));
}

PyObject* read_structure(const OpenedDocument& d) {
  // The structure is computed into a shared, constant value which the Python object then holds; it
  // is a result of this call, not a window on later edits.
  auto structure = std::make_shared<const StructureView>(document_structure(stories_of(d)));
  return new_view_object(std::move(structure));
}
PyObject* read_paragraphs(const OpenedDocument& d) {
  return new_paragraph_view_list(body_paragraph_records(stories_of(d)));
}
PyObject* read_tables(const OpenedDocument& d) {
  return new_view_list(body_table_views(stories_of(d)));
}
PyObject* read_sections(const OpenedDocument& d) {
  return new_view_list(section_views(stories_of(d)));
}
PyObject* read_headers(const OpenedDocument& d) {
  return new_view_list(header_views(stories_of(d)));
}
PyObject* read_footers(const OpenedDocument& d) {
  return new_view_list(footer_views(stories_of(d)));
}

PyObject* paragraph_by_id(const OpenedDocument& d, std::string_view id) {
  auto found = paragraph_view_by_id(stories_of(d), id);
  // The lookup gives either a view or the reason for a miss. The reason is not told apart: an
  // unknown ID and one that addresses more than one paragraph raise the same KeyError.
  if (auto* view = std::get_if<ParagraphView>(&found)) return new_view_object(std::move(*view));
  return raise_message(PyExc_KeyError, paragraph_id_miss_message(id));
}

// Negative, too large for 64 bits and past the end read alike: there is no counting from the
// end.
PyObject* paragraph_by_index(const OpenedDocument& d, PyObject* key) {
  uint64_t index = 0;
  // The conversion error is dropped and the largest index put in its place, which lies past the
  // end of the list. So -1 ends in the same IndexError as 2^70.
  if (!u64_value(key, index)) {
    PyErr_Clear();
    index = UINT64_MAX;
  }
  auto found = paragraph_view_by_index(stories_of(d), index);
  if (auto* view = std::get_if<ParagraphView>(&found)) return new_view_object(std::move(*view));
  // The message shows the key as the caller wrote it, not the replaced index: -1 on a document of
  // three paragraphs reads "paragraph index -1 out of range for 3 paragraph(s)".
  PyRef shown = PyRef::steal(PyObject_Str(key));
  if (!shown) return nullptr;
  const char* utf8 = PyUnicode_AsUTF8AndSize(shown.get(), nullptr);
  if (!utf8) return nullptr;
  return raise_message(PyExc_IndexError,
                       fmt::format("paragraph index {} out of range for {} paragraph(s)", utf8,
                                   std::get<uint64_t>(found)));
}

// The key of `paragraph` and `[]`: an ID (str) or an index (int); bool is tested first since it
// is also an int.
PyObject* paragraph_lookup(PyObject* self, PyObject* key) {
  // Taken before the key is looked at, so a document in exclusive use raises RuntimeError even for
  // a key of the wrong type.
  DocumentBorrow borrow(self, kShared);
  if (!borrow.held()) return nullptr;
  // An exact type test is enough, because Python's bool cannot be subclassed. Without it True
  // would pass the int check below and read as paragraph 1.
  if (Py_IS_TYPE(key, &PyBool_Type)) {
    return raise_message(PyExc_TypeError,
                         "paragraph must be an ID (str) or an index (int), not bool");
  }
  if (PyUnicode_Check(key)) {
    Py_ssize_t size = 0;
    if (const char* utf8 = PyUnicode_AsUTF8AndSize(key, &size)) {
      return paragraph_by_id(state_of(self), std::string_view(utf8, static_cast<size_t>(size)));
    }
    PyErr_Clear();  // a lone surrogate is neither an ID nor an index
  } else if (PyLong_Check(key)) {
    return paragraph_by_index(state_of(self), key);
  }
  return raise_message(PyExc_TypeError, "paragraph must be an ID (str) or an index (int)");
}

PyObject* document_paragraph(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                             PyObject* kwnames) {
  static const Signature sig("Document", kParagraphDoc);
  Args<1> a;
  if (!sig.bind(args, nargs, kwnames, a)) return nullptr;
  return paragraph_lookup(self, a[0]);
}

// Gives document[key] the same keys and errors as the paragraph method; slices are refused with
// TypeError like other keys that are neither str nor int.
PyObject* document_getitem(PyObject* self, PyObject* key) { return paragraph_lookup(self, key); }

Py_ssize_t document_len(PyObject* self) {
  DocumentBorrow borrow(self, kShared);
  // A length slot reports failure as -1 with an error set, where the other readers return null.
  if (!borrow.held()) return -1;
  const uint64_t count = body_paragraph_count(stories_of(state_of(self)));
  // The paragraph limit keeps every count far below; this only guards the conversion.
  if (count > static_cast<uint64_t>(PY_SSIZE_T_MAX)) {
    raise_message(PyExc_OverflowError, "cannot fit 'int' into an index-sized integer");
    return -1;
  }
  return static_cast<Py_ssize_t>(count);
}

PyObject* document_repr(PyObject* self) {
  DocumentBorrow borrow(self, kShared);
  if (!borrow.held()) return nullptr;
  // The qualifier selects the engine's document_repr; the bare name would find this function first
  // and hide the other.
  return to_python(python::document_repr(stories_of(state_of(self))));
}

// ---- Properties ----

// A new list of str; an absent list reads as empty.
PyObject* str_list_from(const std::optional<std::vector<std::string>>& texts) {
  // The two cases cannot be told apart from Python, and the list is built anew on each access, so
  // changing it does not change the document.
  return texts ? to_python(*texts) : PyList_New(0);
}

// The properties that read one thing of the state, shared.
template <PyObject* (*Read)(const OpenedDocument&)>
PyObject* state_property(PyObject* self, void*) {
  // The same borrow and read as shared_query without the binding, since a getter receives no
  // arguments.
  DocumentBorrow borrow(self, kShared);
  if (!borrow.held()) return nullptr;
  return Read(state_of(self));
}

PyObject* read_author(const OpenedDocument& d) { return to_python(d.author); }
PyObject* read_timestamp(const OpenedDocument& d) { return to_python(d.timestamp); }
// The origin is stored as an enum value and goes out as its lower-case name, the form store_origin
// accepts.
PyObject* read_origin(const OpenedDocument& d) { return to_python(edit_origin_name(d.origin)); }
PyObject* read_warnings(const OpenedDocument& d) { return str_list_from(d.model.warnings); }
PyObject* read_template_variables(const OpenedDocument& d) {
  return str_list_from(d.model.template_variables);
}

PyObject* read_paragraph_ids(const OpenedDocument& d) {
  return to_python(body_paragraph_ids(stories_of(d)));
}
PyObject* read_text(const OpenedDocument& d) {
  // Written once as UTF-8 and decoded from there: the limited API offers no way to write a
  // str in place.
  TextBuffer text;
  // Appends into a local buffer that to_python then reads through a view, so the buffer must stay
  // alive until the str has been made.
  append_document_text(text, stories_of(d));
  return to_python(text.view());
}

// The three settable properties: the value is converted before the borrow is taken, so a
// value that is not a str is refused even while the document is in use.
template <const char* Argument, bool (*Store)(OpenedDocument&, std::string_view)>
int text_setter(PyObject* self, PyObject* value, void*) {
  // Python calls the setter with a null value for "del document.author"; it must be caught before
  // str_arg, which expects an object.
  if (!value) {
    raise_message(PyExc_AttributeError, "property has no deleter");
    return -1;
  }
  std::string_view text;
  // The view borrows from value, which the interpreter keeps alive for the call. The store
  // functions copy it, since the document outlives it.
  if (!str_arg(value, Argument, text)) return -1;
  DocumentBorrow borrow(self, kExclusive);
  if (!borrow.held()) return -1;
  // A setter answers 0 or -1, so a Store that gives false must have set the Python error first.
  return Store(state_of(self), text) ? 0 : -1;
}

bool store_author(OpenedDocument& d, std::string_view text) {
  d.author = std::string(text);
  return true;
}

// The text is kept exactly as given; its form as a date is not examined at this point.
bool store_timestamp(OpenedDocument& d, std::string_view text) {
  d.timestamp = std::string(text);
  return true;
}

// Only ASCII letters fold and nothing is trimmed, so " agent" is refused with its space shown.
bool store_origin(OpenedDocument& d, std::string_view text) {
  // Folding works on a copy, so "Agent" matches "agent". A refusal quotes the folded text: "Robot"
  // is reported as "robot".
  std::string lowered(text);
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  const auto origin = edit_origin_from_name(lowered);
  if (!origin) {
    raise_message(PyExc_ValueError,
                  fmt::format("origin must be local, agent, remote, or system, not {}",
                              qmd::quoted_literal(lowered)));
    return false;
  }
  // Assigned only after a match, so a refused value leaves the earlier origin in force.
  d.origin = *origin;
  return true;
}

// Named arrays, because a string literal cannot be a template argument. text_setter uses them for
// the note on a refused value.
constexpr const char kAuthorArg[] = "author";
constexpr const char kOriginArg[] = "origin";
constexpr const char kTimestampArg[] = "timestamp";

// ---- Editing ----

PyObject* document_replace_text(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                PyObject* kwnames) {
  static const Signature sig("Document", kReplaceTextDoc);
  Args<2> a;
  if (!sig.bind(args, nargs, kwnames, a)) return nullptr;
  // Exclusive, since the model is about to change. It is refused while another call on this
  // document is reading, for example a save running on another thread with the interpreter lock
  // released.
  DocumentBorrow borrow(self, kExclusive);
  if (!borrow.held()) return nullptr;
  std::string_view para_id_arg, text_arg;
  if (!str_arg(a[0], "para_id", para_id_arg) || !str_arg(a[1], "text", text_arg)) return nullptr;
  // The interpreter lock is held throughout: no other thread runs while the model changes, so
  // none can meet the exclusive borrow part way and fail.
  const std::string para_id(para_id_arg), text(text_arg);
  // The Edit is made before the engine runs and filled by moves after it: once the document has
  // changed, nothing is left that could fail and report the call as failed.
  auto view = std::make_shared<EditView>();
  // The Python object and the local view share one EditView. The object sees it as constant, while
  // the fields are filled below through the non-constant pointer, before the caller receives the
  // object.
  PyRef edit = PyRef::steal(new_view_object(std::shared_ptr<const EditView>(view)));
  if (!edit) return nullptr;
  OpenedDocument& state = state_of(self);
  // Copied out first, so the edit is stamped with the origin set on the document when the call
  // began.
  const document::EditOrigin origin = state.origin;
  auto edited = open_for_replace_text(state, para_id, text, origin);
  // On failure the still empty Edit object is released by its PyRef and does not reach the caller.
  if (!edited.ok()) return raise_engine_error(edited.error());
  view->para_id = std::move(edited.value().start.para_id);
  view->story = std::move(edited.value().start.story_id);
  // start and end are the offsets of the two ends of the edited range; the paragraph and story
  // above are taken from its start.
  view->start = edited.value().start.offset;
  view->end = edited.value().end.offset;
  view->new_para_ids = std::move(edited.value().new_para_ids);
  view->revision_ids = std::move(edited.value().revision_ids);
  // Gives up ownership without dropping the reference, so the caller receives the one made above.
  return edit.release();
}

// ---- Saving ----

struct SaveArgs {
  std::optional<std::string_view> now;
  bool update_modified_date = false;
  std::optional<std::string_view> modified_by;
};

// The options as engine values: the texts are copied before the interpreter lock is released.
bool save_options(PyObject* now, PyObject* update_modified_date, PyObject* modified_by,
                  document::SaveOptions& out) {
  SaveArgs args;
  // The && chain stops at the first refusal, so no converter runs with an error already set. The
  // order decides which of several bad arguments is reported.
  if (!(optional_str_arg(now, "now", args.now) &&
        bool_arg(update_modified_date, "update_modified_date", false,
                 args.update_modified_date) &&
        optional_str_arg(modified_by, "modified_by", args.modified_by))) {
    return false;
  }
  // When the argument is absent or None the field is left as SaveOptions initialized it, which is
  // different from storing an empty text.
  if (args.now) out.now = std::string(*args.now);
  out.update_modified_date = args.update_modified_date;
  if (args.modified_by) out.modified_by = std::string(*args.modified_by);
  return true;
}

PyObject* document_save(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                        PyObject* kwnames) {
  static const Signature sig("Document", kSaveDoc);
  Args<3> a;
  if (!sig.bind(args, nargs, kwnames, a)) return nullptr;
  // Kept through the part that runs without the interpreter lock. Other threads may read the
  // document meanwhile, but setters and edits are refused, so the engine works on a state that
  // does not change under it.
  DocumentBorrow borrow(self, kShared);
  if (!borrow.held()) return nullptr;
  document::SaveOptions options;
  if (!save_options(a[0], a[1], a[2], options)) return nullptr;
  const OpenedDocument& state = state_of(self);
  auto saved = without_gil([&] { return save_document(state, options); });
  if (!saved.ok()) return raise_engine_error(saved.error());
  // Copies the saved package into a new bytes object, with an explicit length because the data can
  // contain NUL bytes. The engine's buffer is freed on return.
  return PyBytes_FromStringAndSize(saved.value().data(),
                                   static_cast<Py_ssize_t>(saved.value().size()));
}

PyObject* document_save_path(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                             PyObject* kwnames) {
  static const Signature sig("Document", kSavePathDoc);
  Args<4> a;
  if (!sig.bind(args, nargs, kwnames, a)) return nullptr;
  // path_arg may run a Python __fspath__ method. With the borrow already held, such code can still
  // query the document but cannot edit it.
  DocumentBorrow borrow(self, kShared);
  if (!borrow.held()) return nullptr;
  PathArg path;
  if (!path_arg(a[0], "path", path)) return nullptr;
  document::SaveOptions options;
  if (!save_options(a[1], a[2], a[3], options)) return nullptr;
  const OpenedDocument& state = state_of(self);
  // Carries a write failure out of the lambda. It cannot be raised in there, because setting a
  // Python exception needs the interpreter lock.
  std::optional<FileError> file_error;
  auto saved = without_gil([&] {
    auto bytes = save_document(state, options);
    // The file is touched only after the package was built, so an engine error leaves the target
    // path as it was.
    if (bytes.ok()) {
      auto written = replace_whole_file(path.encoded, bytes.value());
      if (!written.ok()) file_error = std::move(written).error();
    }
    return bytes;
  });
  // The engine's error is tested first. file_error can be set only when the save itself succeeded,
  // so the two do not compete.
  if (!saved.ok()) return raise_engine_error(saved.error());
  if (file_error) return raise_file_error(*file_error, path.text.get());
  Py_RETURN_NONE;
}

// ---- Exports and content controls ----

constexpr std::array<std::string_view, 3> kRevisionViews{"accepted", "original", "markup"};
// Positions are cast to structured::StoryCategory in story_categories and listing_options. Adding
// or moving a name here needs the same change in the enum and in the message of check_story_names.
constexpr std::array<std::string_view, 6> kStoryCategories{
    "body", "headers", "footers", "footnotes", "endnotes", "comments"};

// Compares exactly, with no case folding, so "Body" is not "body"; the origin property is more
// lenient.
template <size_t N>
bool is_one_of(const std::array<std::string_view, N>& names, std::string_view text) {
  for (auto n : names)
    if (n == text) return true;
  return false;
}

bool check_story_names(const std::optional<std::vector<std::string>>& stories) {
  // No selection passes, and so does an empty list, which has no name to refuse; what an empty
  // selection means is left to the engine call.
  if (!stories) return true;
  for (const auto& name : *stories) {
    if (!is_one_of(kStoryCategories, name)) {
      raise_message(PyExc_ValueError,
                    fmt::format("stories may name body, headers, footers, footnotes, endnotes, "
                                "or comments, not {}",
                                qmd::quoted_literal(name)));
      return false;
    }
  }
  return true;
}

// The names are matched by the binding before this runs, so each is one of its list.
std::optional<std::vector<structured::StoryCategory>> story_categories(
    const std::optional<std::vector<std::string>>& stories) {
  // An absent selection stays absent and an empty list becomes an empty selection. The caller's
  // order and repeats are kept: ["headers", "body", "body"] gives three entries, with positions 1,
  // 0 and 0.
  if (!stories) return std::nullopt;
  std::vector<structured::StoryCategory> out;
  for (const auto& name : *stories) {
    for (size_t i = 0; i < kStoryCategories.size(); ++i)
      if (kStoryCategories[i] == name) out.push_back(static_cast<structured::StoryCategory>(i));
  }
  return out;
}

// One body for both exports: they take the same options and differ in the docstring, which names
// the method in errors, and in the engine entry handed to run_export. A new option must be added
// to both docstrings in the same position, because the slots are read by number.
template <const char* Doc, ExportEntry Entry>
PyObject* document_export(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                          PyObject* kwnames) {
  static const Signature sig("Document", Doc);
  Args<5> a;
  if (!sig.bind(args, nargs, kwnames, a)) return nullptr;
  DocumentBorrow borrow(self, kShared);
  if (!borrow.held()) return nullptr;
  std::string_view revision_view;
  std::optional<std::vector<std::string>> stories;
  bool include_formatting = true;
  // The zeros are placeholders which u32_arg overwrites on success. The fallbacks passed below
  // repeat the docstring's defaults and must be changed together with them, since the binder drops
  // default values.
  uint32_t max_blocks = 0, max_bytes = 0;
  if (!str_arg(a[0], "revision_view", revision_view) || !stories_arg(a[1], "stories", stories) ||
      !bool_arg(a[2], "include_formatting", true, include_formatting) ||
      !u32_arg(a[3], "max_blocks", 10000, max_blocks) ||
      !u32_arg(a[4], "max_bytes", 8388608, max_bytes)) {
    return nullptr;
  }
  // Refused here, because the loop that sets request.revision_view would pass over an unknown name
  // without an error.
  if (!is_one_of(kRevisionViews, revision_view)) {
    return raise_message(
        PyExc_ValueError,
        fmt::format("revision_view must be accepted, original, or markup, not {}",
                    qmd::quoted_literal(revision_view)));
  }
  if (!check_story_names(stories)) return nullptr;
  structured_export::ExportRequest request;
  // The names were matched just above; a name that is not in the table would be dropped silently
  // by this conversion.
  request.stories = story_categories(stories);
  request.max_blocks = max_blocks;
  request.max_bytes = max_bytes;
  for (size_t i = 0; i < kRevisionViews.size(); ++i)
    if (kRevisionViews[i] == revision_view) request.revision_view = static_cast<structured::RevisionView>(i);
  request.include_formatting = include_formatting;
  // The borrow taken at the top still stands while run_export works on self.
  return run_export<Entry>(self, request);
}

// Builds the options shared by the listing and the search. Names must have passed
// check_story_names, since one that is not in the table adds nothing.
listing::ListingOptions listing_options(const std::optional<std::vector<std::string>>& stories,
                                        uint32_t max_controls, uint32_t max_bytes) {
  listing::ListingOptions options;
  if (stories) {
    // Made present before the loop, so an empty list stays an empty selection and does not turn
    // into no selection.
    options.stories.emplace();
    for (const std::string& name : *stories) {
      for (size_t i = 0; i < kStoryCategories.size(); ++i)
        if (kStoryCategories[i] == name) options.stories->push_back(static_cast<structured::StoryCategory>(i));
    }
  }
  options.max_controls = max_controls;
  options.max_bytes = max_bytes;
  return options;
}

PyObject* document_list_content_controls(PyObject* self, PyObject* const* args,
                                         Py_ssize_t nargs, PyObject* kwnames) {
  static const Signature sig("Document", kListContentControlsDoc);
  Args<3> a;
  if (!sig.bind(args, nargs, kwnames, a)) return nullptr;
  DocumentBorrow borrow(self, kShared);
  if (!borrow.held()) return nullptr;
  std::optional<std::vector<std::string>> stories;
  uint32_t max_controls = 0, max_bytes = 0;
  // The story names are matched last, so a limit of the wrong type or out of range is reported
  // before an unknown story.
  if (!stories_arg(a[0], "stories", stories) ||
      !u32_arg(a[1], "max_controls", 10000, max_controls) ||
      !u32_arg(a[2], "max_bytes", 8388608, max_bytes) || !check_story_names(stories)) {
    return nullptr;
  }
  // The null query asks for a plain listing; the search below passes the address of its parsed
  // query to the same function.
  return list_controls(self, listing_options(stories, max_controls, max_bytes), nullptr);
}

// The same flow as the listing, with the query in slot 0 and the options moved one place up.
// Failures surface in this order: argument types and ranges, the query's conversion to JSON, its
// parsing, and last the story names.
PyObject* document_find_content_controls(PyObject* self, PyObject* const* args,
                                         Py_ssize_t nargs, PyObject* kwnames) {
  static const Signature sig("Document", kFindContentControlsDoc);
  Args<4> a;
  if (!sig.bind(args, nargs, kwnames, a)) return nullptr;
  DocumentBorrow borrow(self, kShared);
  if (!borrow.held()) return nullptr;
  std::optional<std::vector<std::string>> stories;
  uint32_t max_controls = 0, max_bytes = 0;
  if (!stories_arg(a[1], "stories", stories) ||
      !u32_arg(a[2], "max_controls", 10000, max_controls) ||
      !u32_arg(a[3], "max_bytes", 8388608, max_bytes)) {
    return nullptr;
  }
  // The query is read before the story names are matched. It always goes through json.dumps,
  // even a str, so a str reads as a JSON string.
  PyRef json = import_json_module();
  if (!json) return nullptr;
  PyRef query_text = json_dumps_object(json.get(), a[0]);
  if (!query_text) return nullptr;
  Py_ssize_t size = 0;
  const char* text = PyUnicode_AsUTF8AndSize(query_text.get(), &size);
  if (!text) return nullptr;
  // The view points into query_text, which stays alive to the end of the function.
  auto query = listing::read_content_control_query(std::string_view(text, static_cast<size_t>(size)));
  // The parser's reason is passed on behind a fixed prefix as ValueError, not through
  // raise_engine_error like the engine's other refusals.
  if (!query.ok()) return raise_message(PyExc_ValueError, "invalid query: " + query.error());
  if (!check_story_names(stories)) return nullptr;
  return list_controls(self, listing_options(stories, max_controls, max_bytes), &query.value());
}

// ---- Pagination, rasterising, registration ----

PyObject* document_layout(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                          PyObject* kwnames) {
  static const Signature sig("Document", kLayoutDoc);
  Args<1> a;
  if (!sig.bind(args, nargs, kwnames, a)) return nullptr;
  DocumentBorrow borrow(self, kShared);
  if (!borrow.held()) return nullptr;
  // A str is the envelope's text; anything else, and a str that is not valid UTF-8, goes
  // through json.dumps, whose text for plain values is written here without it.
  PyRef dumped;
  std::optional<std::string> plain;
  // The second test only asks whether the str can be encoded. If it holds a lone surrogate the
  // call fails and sets an error, which is cleared below before the JSON module is used.
  if (!PyUnicode_Check(a[0]) || !PyUnicode_AsUTF8AndSize(a[0], nullptr)) {
    PyErr_Clear();
    PyRef json = import_json_module();
    if (!json) return nullptr;
    plain = plain_json_text(json.get(), a[0]);
    // No plain text means the value needs json.dumps itself, which then also raises the error for
    // something that cannot be written as JSON.
    if (!plain) {
      dumped = json_dumps_object(json.get(), a[0]);
      if (!dumped) return nullptr;
    }
  }
  std::string_view text;
  // The text now comes from one of three owners: plain, the str in dumped, or the argument itself
  // when it was a usable str. The view is valid only while that owner lives.
  if (plain) {
    text = *plain;
  } else {
    Py_ssize_t size = 0;
    const char* chars = PyUnicode_AsUTF8AndSize(dumped ? dumped.get() : a[0], &size);
    if (!chars) return nullptr;
    text = std::string_view(chars, static_cast<size_t>(size));
  }
  // Read whole, with the interpreter lock held, before any page is laid out.
  auto input = document::read_layout_call_input(text);
  if (!input.ok()) return raise_engine_error(input.error());
  // The records hold copies of what they need: the text json.dumps made goes before the pages
  // and their text are made.
  dumped = PyRef();
  plain.reset();
  // Pagination takes the parsed input by move and uses no Python objects, so other threads can run
  // Python code meanwhile. The shared borrow still keeps edits out.
  auto laid_out = without_gil([&] { return document::paginate(std::move(input).value()); });
  if (!laid_out.ok()) return raise_engine_error(laid_out.error());
  // A layout text too large for memory was refused on the road, measured before it was allocated,
  // and raises MemoryError.
  return new_layout_object(document::write_layout_record(std::move(laid_out).value()));
}

PyObject* document_render_png(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                              PyObject* kwnames) {
  static const Signature sig("Document", kRenderPngDoc);
  Args<2> a;
  if (!sig.bind(args, nargs, kwnames, a)) return nullptr;
  DocumentBorrow borrow(self, kShared);
  if (!borrow.held()) return nullptr;
  PyTypeObject* display_list = module_class(ModuleClass::DisplayList);
  if (!display_list) return nullptr;
  // Subclasses pass as well. The check must come before payload_of below, which treats the
  // object's memory as a display list.
  if (!PyObject_TypeCheck(a[0], display_list)) {
    raise_not_instance(a[0], "DisplayList");
    add_argument_note("display_list");
    return nullptr;
  }
  // The default page, used when the argument is left out; it repeats the default in the docstring.
  size_t page = 0;
  if (a[1]) {
    // Every refusal of the index, whatever the interpreter would say, reads as out of range.
    PyRef index = PyRef::steal(PyNumber_Index(a[1]));
    if (index) page = PyLong_AsSize_t(index.get());
    // Covers both failures: an object that is no integer, and an integer that does not fit size_t.
    // So "abc" and -1 give "page index abc out of range" and "page index -1 out of range". An
    // index that converts but has no such page goes on to the engine.
    if (PyErr_Occurred()) {
      PyErr_Clear();
      PyRef shown = PyRef::steal(PyObject_Str(a[1]));
      if (!shown) return nullptr;
      PyRef message = PyRef::steal(PyUnicode_FromFormat("page index %U out of range", shown.get()));
      if (!message) return nullptr;
      // Set as an object, since the message was built from the argument's own str and need not be
      // encoded first.
      PyErr_SetObject(PyExc_IndexError, message.get());
      add_argument_note("page");
      return nullptr;
    }
  }
  OpenedDocument& state = state_of(self);
  // Borrowed from the argument, not copied. The caller's reference keeps that object alive while
  // the interpreter lock is released.
  const display::DisplayList& list = payload_of<display::DisplayList>(a[0]);
  auto rendered = without_gil([&] { return document::render_png(state, list, page); });
  if (!rendered.ok()) return raise_engine_error(rendered.error());
  // The PNG data is moved into the object that is returned.
  return new_png_object(std::move(rendered).value());
}

PyObject* document_register_font(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                 PyObject* kwnames) {
  static const Signature sig("Document", kRegisterFontDoc);
  Args<4> a;
  if (!sig.bind(args, nargs, kwnames, a)) return nullptr;
  // Exclusive, because registering changes the state a render on another thread may be reading;
  // while such a render runs, this call raises RuntimeError.
  DocumentBorrow borrow(self, kExclusive);
  if (!borrow.held()) return nullptr;
  // Views into the caller's objects are enough here: the interpreter lock is kept through the
  // engine call, so nothing has to be copied first.
  std::string_view family, data;
  bool bold = false, italic = false;
  if (!str_arg(a[0], "family", family) || !bytes_arg(a[1], "data", data) ||
      !bool_arg(a[2], "bold", false, bold) || !bool_arg(a[3], "italic", false, italic)) {
    return nullptr;
  }
  auto id = document::register_font(state_of(self), family, data, bold, italic);
  if (!id.ok()) return raise_engine_error(id.error());
  // The engine's id for the registered face goes back to Python as an int.
  return PyLong_FromUnsignedLong(id.value());
}

PyObject* document_register_image(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                  PyObject* kwnames) {
  static const Signature sig("Document", kRegisterImageDoc);
  Args<4> a;
  if (!sig.bind(args, nargs, kwnames, a)) return nullptr;
  DocumentBorrow borrow(self, kExclusive);
  if (!borrow.held()) return nullptr;
  // scope begins with the docstring's default and is replaced only when the argument was given.
  // Unlike part, it does not accept None: str_arg refuses it.
  std::string_view rel_id, data, scope = "body";
  std::optional<std::string_view> part;
  if (!str_arg(a[0], "rel_id", rel_id) || !bytes_arg(a[1], "data", data) ||
      (a[2] && !str_arg(a[2], "scope", scope)) || !optional_str_arg(a[3], "part", part)) {
    return nullptr;
  }
  // scope and part go on as plain text; this function checks their types, and an engine refusal is
  // raised just below.
  auto filed = document::register_image(state_of(self), rel_id, data, scope, part);
  if (!filed.ok()) return raise_engine_error(filed.error());
  Py_RETURN_NONE;
}

// ---- The class ----

#define QMD_FASTCALL(f) \
  reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(guard_fastcall<f>))
// This pair of flags makes the interpreter pass an argument array, a count and the tuple of
// keyword names, the form Signature::bind reads.
constexpr int kMethod = METH_FASTCALL | METH_KEYWORDS;

// Each row uses the same docstring constant as the function's Signature, so a row with another
// constant would show one signature and apply another. The two static rows receive no instance,
// which is why their docstrings carry no "$self". Template instantiations need the extra
// parentheses, or the macro would split them at the comma. The null row ends the table.
PyMethodDef kMethods[] = {
    {"open", QMD_FASTCALL(document_open), kMethod | METH_STATIC, kOpenDoc},
    {"open_path", QMD_FASTCALL(document_open_path), kMethod | METH_STATIC, kOpenPathDoc},
    {"structure", QMD_FASTCALL((shared_query<kStructureDoc, read_structure>)), kMethod,
     kStructureDoc},
    {"paragraphs", QMD_FASTCALL((shared_query<kParagraphsDoc, read_paragraphs>)), kMethod,
     kParagraphsDoc},
    {"tables", QMD_FASTCALL((shared_query<kTablesDoc, read_tables>)), kMethod, kTablesDoc},
    {"sections", QMD_FASTCALL((shared_query<kSectionsDoc, read_sections>)), kMethod,
     kSectionsDoc},
    {"headers", QMD_FASTCALL((shared_query<kHeadersDoc, read_headers>)), kMethod, kHeadersDoc},
    {"footers", QMD_FASTCALL((shared_query<kFootersDoc, read_footers>)), kMethod, kFootersDoc},
    {"paragraph", QMD_FASTCALL(document_paragraph), kMethod, kParagraphDoc},
    {"replace_text", QMD_FASTCALL(document_replace_text), kMethod, kReplaceTextDoc},
    {"save", QMD_FASTCALL(document_save), kMethod, kSaveDoc},
    {"save_path", QMD_FASTCALL(document_save_path), kMethod, kSavePathDoc},
    {"export_structured",
     QMD_FASTCALL((document_export<kExportStructuredDoc, document::export_structured>)), kMethod,
     kExportStructuredDoc},
    {"export_markdown", QMD_FASTCALL((document_export<kExportMarkdownDoc, document::export_markdown>)),
     kMethod, kExportMarkdownDoc},
    {"list_content_controls", QMD_FASTCALL(document_list_content_controls), kMethod,
     kListContentControlsDoc},
    {"find_content_controls", QMD_FASTCALL(document_find_content_controls), kMethod,
     kFindContentControlsDoc},
    {"layout", QMD_FASTCALL(document_layout), kMethod, kLayoutDoc},
    {"render_png", QMD_FASTCALL(document_render_png), kMethod, kRenderPngDoc},
    {"register_font", QMD_FASTCALL(document_register_font), kMethod, kRegisterFontDoc},
    {"register_image", QMD_FASTCALL(document_register_image), kMethod, kRegisterImageDoc},
    {nullptr, nullptr, 0, nullptr},
};

// A null setter makes the property read-only, so assigning to it raises AttributeError. The three
// writable rows pair a shared reader with an exclusive writer.
PyGetSetDef kProperties[] = {
    {"author", guard_getter<state_property<read_author>>,
     guard_setter<text_setter<kAuthorArg, store_author>>, kAuthorDoc, nullptr},
    {"origin", guard_getter<state_property<read_origin>>,
     guard_setter<text_setter<kOriginArg, store_origin>>, kOriginDoc, nullptr},
    {"timestamp", guard_getter<state_property<read_timestamp>>,
     guard_setter<text_setter<kTimestampArg, store_timestamp>>, kTimestampDoc, nullptr},
    {"paragraph_ids", guard_getter<state_property<read_paragraph_ids>>, nullptr,
     kParagraphIdsDoc, nullptr},
    {"warnings", guard_getter<state_property<read_warnings>>, nullptr, kWarningsDoc, nullptr},
    {"template_variables", guard_getter<state_property<read_template_variables>>, nullptr,
     kTemplateVariablesDoc, nullptr},
    {"text", guard_getter<state_property<read_text>>, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Length and subscript are mapping slots, so a key reaches document_getitem as the object the
// caller wrote. With a sequence slot the interpreter would convert indexes first and add the
// length to negative ones.
PyType_Slot kSlots[] = {
    {Py_tp_dealloc, reinterpret_cast<void*>(dealloc_instance<DocumentRecord>)},
    {Py_tp_methods, kMethods},
    {Py_tp_getset, kProperties},
    {Py_tp_repr, reinterpret_cast<void*>(guard_unary<document_repr>)},
    {Py_mp_length, reinterpret_cast<void*>(guard_length<document_len>)},
    {Py_mp_subscript, reinterpret_cast<void*>(guard_binary<document_getitem>)},
    {0, nullptr},
};

// The instance size is that of ClassObject<DocumentRecord>, so the record lies inside the Python
// object itself; the item size of 0 says that instances do not vary in length.
PyType_Spec kSpec = {"quillmere_docx.Document",
                     static_cast<int>(sizeof(ClassObject<DocumentRecord>)), 0,
                     static_cast<unsigned int>(kClassFlags), kSlots};

}  // namespace

// Hands out the one static spec by non-constant reference, since the interpreter's type-creation
// functions take a pointer to a mutable spec.
PyType_Spec& document_type_spec() { return kSpec; }

}  // namespace qmd::python
