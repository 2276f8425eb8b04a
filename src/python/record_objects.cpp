#include "python/record_objects.hpp"

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "control_listing/control_records_json.hpp"
#include "json/number_format.hpp"
#include "json/record.hpp"
#include "python/exceptions.hpp"
#include "python/result_objects.hpp"
#include "structured/content_json.hpp"

namespace qmd::python {

namespace {

class Builder;
using PlainBuilder = PyObject* (*)(Builder&, const void*);
const std::unordered_map<const json::TypeCodec*, PlainBuilder>& plain_builders();

// Containers nested deeper than this are built from their text instead, which result_objects
// reads without recursing: the walk's own depth stays bounded whatever a record holds.
constexpr int kMaxWalkDepth = 200;

class Builder {
 public:
  Builder() = default;
  Builder(const Builder&) = delete;
  Builder& operator=(const Builder&) = delete;
  ~Builder() {
    for (auto& [at, name] : names_) Py_DECREF(name);
  }

  // A new reference, or null with the Python error set.
  PyObject* value(const json::TypeCodec& t, const void* v) {
    if (depth_ >= kMaxWalkDepth) return through_text(t, v);
    ++depth_;
    PyObject* made = nullptr;
    switch (t.kind) {
      case json::TypeCodec::Kind::record: made = record(*t.record, v); break;
      case json::TypeCodec::Kind::union_: made = union_object(t, v); break;
      case json::TypeCodec::Kind::enum_: made = name(enum_name(*t.enum_, v)); break;
      case json::TypeCodec::Kind::plain: {
        const auto& builders = plain_builders();
        const auto found = builders.find(&t);
        made = found != builders.end() ? found->second(*this, v) : through_text(t, v);
        break;
      }
    }
    --depth_;
    return made;
  }

  // A string of the record's own: its bytes as the text writer puts them, unescaped.
  static PyObject* text(std::string_view s) {
    return PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()), nullptr);
  }

  // A key, tag or enumeration name from a description: static text, so one str per result.
  PyObject* name(std::string_view s) {
    auto [at, added] = names_.try_emplace(NameAt{s.data(), s.size()}, nullptr);
    if (added) {
      at->second = text(s);
      if (at->second == nullptr) {
        names_.erase(at);
        return nullptr;
      }
    }
    return Py_NewRef(at->second);
  }

  // What json.loads gives of the number as the text writer spells it.
  static PyObject* number(double x) {
    if (!std::isfinite(x)) return Py_NewRef(Py_None);
    char buf[json::kMaxDoubleText];
    return number_object(std::string_view(buf, json::format_compact_double(x, buf)));
  }

  // The value as result_objects reads its compact text: the road for a member type no builder
  // knows and for a container past the depth bound. The result is the same either way.
  static PyObject* through_text(const json::TypeCodec& t, const void* v) {
    std::string written;
    json::TextSink sink{written};
    json::ByteSink bytes(sink);
    json::codec_write(t, bytes, v);
    return result_objects(written).release();
  }

 private:
  struct NameAt {
    const char* data;
    size_t size;
    bool operator==(const NameAt&) const = default;
  };
  struct NameHash {
    size_t operator()(const NameAt& n) const {
      return std::hash<const void*>()(n.data) ^ (n.size * 0x9e3779b97f4a7c15ull);
    }
  };

  static std::string_view enum_name(const json::EnumTable& e, const void* v) {
    const int64_t value = e.get(v);
    for (const json::EnumEntry& n : e.names) {
      if (n.value == value) return n.name;
    }
    return {};
  }

  static const void* member_of(const void* record, const json::FieldEntry& f) {
    return static_cast<const char*>(record) + f.offset;
  }

  bool put(PyObject* dict, std::string_view key, PyObject* made) {
    const PyRef value = PyRef::steal(made);
    if (!value) return false;
    const PyRef k = PyRef::steal(name(key));
    return k && PyDict_SetItem(dict, k.get(), value.get()) == 0;
  }

  // The members as write_record_fields puts them: declaration order, flattened members' keys in
  // place, absent ones left out or null.
  bool fields_into(PyObject* dict, const json::RecordTable& r, const void* v) {
    for (const json::FieldEntry& f : r.fields) {
      const void* m = member_of(v, f);
      if (f.is_flatten) {
        const void* held = f.box_get ? f.box_get(m) : m;
        if (held == nullptr) continue;
        const json::TypeCodec& codec = f.codec();
        const bool ok = codec.kind == json::TypeCodec::Kind::record ? fields_into(dict, *codec.record, held)
                                                                    : union_fields_into(dict, *codec.union_, held);
        if (!ok) return false;
        continue;
      }
      if (!f.present(m, f.omit_empty)) {
        if (f.absent_as_null && !put(dict, f.key, Py_NewRef(Py_None))) return false;
        continue;
      }
      if (!put(dict, f.key, value(f.codec(), m))) return false;
    }
    return true;
  }

  bool union_fields_into(PyObject* dict, const json::UnionTable& u, const void* v) {
    const size_t i = u.index(v);
    const json::AlternativeEntry& a = u.alternatives[i];
    if (!a.is_record) return fail_unwritable();
    return put(dict, u.tag, name(a.name)) && fields_into(dict, *a.codec().record, u.get(v, i));
  }

  PyObject* record(const json::RecordTable& r, const void* v) {
    PyRef dict = PyRef::steal(PyDict_New());
    if (!dict || !fields_into(dict.get(), r, v)) return nullptr;
    return dict.release();
  }

  PyObject* union_object(const json::TypeCodec& t, const void* v) {
    const json::UnionTable& u = *t.union_;
    const size_t i = u.index(v);
    const json::AlternativeEntry& a = u.alternatives[i];
    const void* alt = u.get(v, i);
    switch (u.style) {
      case json::UnionStyle::untagged:
        return a.codec ? value(a.codec(), alt) : through_text(t, v);
      case json::UnionStyle::single_key: {
        if (a.is_unit) return name(a.name);
        if (!a.codec) return through_text(t, v);
        PyRef dict = PyRef::steal(PyDict_New());
        if (!dict || !put(dict.get(), a.name, value(a.codec(), alt))) return nullptr;
        return dict.release();
      }
      case json::UnionStyle::internally_tagged: {
        if (!a.is_record) return through_text(t, v);
        PyRef dict = PyRef::steal(PyDict_New());
        if (!dict || !union_fields_into(dict.get(), u, v)) return nullptr;
        return dict.release();
      }
    }
    return through_text(t, v);
  }

  // A flattened union whose alternative the writer cannot put: its text does not read either.
  static bool fail_unwritable() {
    if (PyObject* docx_error = module_exception(ModuleException::DocxError))
      raise_message(docx_error, "the result is not JSON");
    return false;
  }

  std::unordered_map<NameAt, PyObject*, NameHash> names_;  // owned values
  int depth_ = 0;
};

template <class T>
struct is_std_optional : std::false_type {};
template <class T>
struct is_std_optional<std::optional<T>> : std::true_type {};
template <class T>
struct is_std_optional<json::Boxed<T>> : std::true_type {};
template <class T>
struct is_std_vector : std::false_type {};
template <class T>
struct is_std_vector<std::vector<T>> : std::true_type {};
template <class T>
struct is_string_map : std::false_type {};
template <class T>
struct is_string_map<std::map<std::string, T>> : std::true_type {};

template <class T>
PyObject* plain_object(Builder& b, const void* v);

// An element or held value: a described one through its table, a plain one by its builder.
template <class T>
PyObject* nested_object(Builder& b, const T& v) {
  if constexpr (json::Described<T>) {
    return b.value(json::codec_of<T>(), &v);
  } else {
    return plain_object<T>(b, &v);
  }
}

// The objects of each plain member type as its Codec writes it (json/record.hpp).
template <class T>
PyObject* plain_object(Builder& b, const void* p) {
  const T& v = *static_cast<const T*>(p);
  if constexpr (std::is_same_v<T, bool>) {
    return Py_NewRef(v ? Py_True : Py_False);
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    return PyLong_FromLongLong(v);
  } else if constexpr (std::is_integral_v<T>) {
    return PyLong_FromUnsignedLongLong(v);
  } else if constexpr (std::is_same_v<T, double>) {
    return Builder::number(v);
  } else if constexpr (std::is_same_v<T, json::Usize>) {
    return PyLong_FromUnsignedLongLong(v.value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return Builder::text(v);
  } else if constexpr (std::is_same_v<T, structured::SchemaVersion>) {
    return PyLong_FromUnsignedLong(v.value);
  } else if constexpr (structured::NamedEnum<T>) {
    return b.name(structured::name_of(v));
  } else if constexpr (is_std_optional<T>::value) {
    return v ? nested_object(b, *v) : Py_NewRef(Py_None);
  } else if constexpr (is_std_vector<T>::value) {
    PyRef list = PyRef::steal(PyList_New(static_cast<Py_ssize_t>(v.size())));
    if (!list) return nullptr;
    for (size_t i = 0; i < v.size(); ++i) {
      PyObject* item = nested_object(b, v[i]);
      if (item == nullptr || PyList_SetItem(list.get(), static_cast<Py_ssize_t>(i), item) != 0) return nullptr;
    }
    return list.release();
  } else if constexpr (is_string_map<T>::value) {
    PyRef dict = PyRef::steal(PyDict_New());
    if (!dict) return nullptr;
    for (const auto& [key, held] : v) {
      PyRef k = PyRef::steal(Builder::text(key));
      PyRef item = PyRef::steal(nested_object(b, held));
      if (!k || !item || PyDict_SetItem(dict.get(), k.get(), item.get()) != 0) return nullptr;
    }
    return dict.release();
  } else {
    static_assert(sizeof(T) == 0, "a plain member type without a builder: add one above");
  }
}

template <class... T>
struct TypeList {};

// The plain member types of the results built here: each is found by its codec's address, which
// is one per type in the module. A member type missing here still builds, through its text.
using PlainMembers = TypeList<
    bool, uint8_t, uint16_t, uint32_t, uint64_t, int32_t, int64_t, double, json::Usize, std::string,
    std::optional<std::string>, std::optional<bool>, std::optional<uint32_t>, structured::SchemaVersion,
    structured::RevisionView, structured::AnchorScope, structured::StoryCategory, structured::StoryKind,
    structured::StoryUseVariant, structured::DiagnosticSeverity, structured::DiagnosticCode, structured::RangeView,
    structured::UnlocatedReason, structured::BreakType, structured::SectionBreakType, structured::ListSuffix,
    structured::NoteKind, structured::RevisionKind, structured::VerticalMerge, std::vector<structured::Anchor>,
    std::vector<structured::Block>, std::vector<structured::Inline>, std::vector<structured::Revision>,
    std::vector<structured::StoryCategory>, std::vector<structured::StoryUse>, std::vector<structured::TableCell>,
    std::vector<structured::TableRow>, std::vector<structured::Diagnostic>, std::vector<structured::ExportStory>,
    std::vector<uint32_t>, std::optional<structured::Anchor>, std::optional<structured::CellPosition>,
    std::optional<structured::CommentMetadata>, std::optional<structured::HeadingInfo>,
    std::optional<structured::Link>, std::optional<std::vector<structured::FormattingMark>>,
    std::vector<listing::ControlSnapshot>>;

template <class... T>
void add_builders(std::unordered_map<const json::TypeCodec*, PlainBuilder>& builders, TypeList<T...>) {
  (builders.emplace(&json::codec_of<T>(), &plain_object<T>), ...);
}

const std::unordered_map<const json::TypeCodec*, PlainBuilder>& plain_builders() {
  static const auto builders = [] {
    std::unordered_map<const json::TypeCodec*, PlainBuilder> made;
    add_builders(made, PlainMembers{});
    return made;
  }();
  return builders;
}

template <class T>
PyRef objects_of(const T& record) {
  const CollectorPause paused;
  Builder builder;
  return PyRef::steal(builder.value(json::codec_of<T>(), &record));
}

}  // namespace

PyRef structured_content_objects(const structured::DocxStructuredContent& content) { return objects_of(content); }

PyRef control_listing_objects(const listing::ContentControlListing& listing) { return objects_of(listing); }

}  // namespace qmd::python
