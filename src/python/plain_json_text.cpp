#include "python/plain_json_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "python/process_once.hpp"
#include "python/py_ref.hpp"

namespace qmd::python {

namespace {

// Deeper values are rare and left to dumps, which also names a cycle (that would nest forever).
constexpr int kMaxDepth = 128;

bool attribute_is(PyObject* object, const char* name, std::string_view wanted) {
  PyRef value = PyRef::steal(PyObject_GetAttrString(object, name));
  if (!value || !PyUnicode_Check(value.get())) return false;
  Py_ssize_t size = 0;
  const char* text = PyUnicode_AsUTF8AndSize(value.get(), &size);
  return text && std::string_view(text, static_cast<size_t>(size)) == wanted;
}

// (dumps, _default_encoder) of the json package as first seen, once it was seen to be the
// package's own: a module put in its place, or a dumps or encoder replaced later, no longer
// matches and goes through dumps.
ProcessOnce genuine_dumps;

PyObject* make_genuine(PyObject* json_module) {
  if (!attribute_is(json_module, "__name__", "json")) return nullptr;
  PyRef dumps = PyRef::steal(PyObject_GetAttrString(json_module, "dumps"));
  PyRef encoder = PyRef::steal(PyObject_GetAttrString(json_module, "_default_encoder"));
  PyRef encoder_class = PyRef::steal(PyObject_GetAttrString(json_module, "JSONEncoder"));
  if (!dumps || !encoder || !encoder_class || !PyCallable_Check(dumps.get()) ||
      !attribute_is(dumps.get(), "__module__", "json") ||
      reinterpret_cast<PyObject*>(Py_TYPE(encoder.get())) != encoder_class.get())
    return nullptr;
  return PyTuple_Pack(2, dumps.get(), encoder.get());
}

bool holds_genuine_dumps(PyObject* json_module) {
  PyObject* genuine = genuine_dumps.get([&] { return make_genuine(json_module); });
  if (!genuine) return false;
  PyRef dumps = PyRef::steal(PyObject_GetAttrString(json_module, "dumps"));
  PyRef encoder = PyRef::steal(PyObject_GetAttrString(json_module, "_default_encoder"));
  return dumps.get() == PyTuple_GetItem(genuine, 0) && encoder.get() == PyTuple_GetItem(genuine, 1);
}

constexpr char kHex[] = "0123456789abcdef";

void put_u_escape(std::string& out, uint32_t unit) {
  const char escape[6] = {'\\', 'u', kHex[unit >> 12 & 0xf], kHex[unit >> 8 & 0xf], kHex[unit >> 4 & 0xf], kHex[unit & 0xf]};
  out.append(escape, 6);
}

// As dumps' ensure_ascii writes a string: printable ASCII as it is, the five short escapes, and
// every other character as \u escapes of its UTF-16 units, in lower-case hex.
void put_string(std::string& out, std::string_view utf8) {
  out.push_back('"');
  const auto* p = reinterpret_cast<const uint8_t*>(utf8.data());
  const auto* end = p + utf8.size();
  while (p < end) {
    const auto* plain = p;
    while (p < end && *p >= 0x20 && *p <= 0x7e && *p != '"' && *p != '\\') ++p;
    out.append(reinterpret_cast<const char*>(plain), static_cast<size_t>(p - plain));
    if (p == end) break;
    const uint8_t c = *p;
    if (c < 0x80) {
      ++p;
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: put_u_escape(out, c);
      }
      continue;
    }
    // The interpreter's UTF-8 of a str is well formed: the lead byte says the length.
    const int extra = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : 1;
    uint32_t code = c & (0x3f >> extra);
    for (int i = 1; i <= extra && p + i < end; ++i) code = code << 6 | (p[i] & 0x3f);
    p += extra + 1;
    if (code >= 0x10000) {
      code -= 0x10000;
      put_u_escape(out, 0xd800 | code >> 10);
      put_u_escape(out, 0xdc00 | (code & 0x3ff));
    } else {
      put_u_escape(out, code);
    }
  }
  out.push_back('"');
}

bool put_value(std::string& out, PyObject* obj, int depth);

bool put_str(std::string& out, PyObject* obj) {
  Py_ssize_t size = 0;
  const char* text = PyUnicode_AsUTF8AndSize(obj, &size);
  if (!text) return false;  // a lone surrogate: dumps escapes it
  put_string(out, std::string_view(text, static_cast<size_t>(size)));
  return true;
}

bool put_int(std::string& out, PyObject* obj) {
  int overflow = 0;
  const long long v = PyLong_AsLongLongAndOverflow(obj, &overflow);
  if (overflow == 0) {
    if (v == -1 && PyErr_Occurred()) return false;
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, v);
    out.append(digits, written.ptr);
    return true;
  }
  PyRef repr = PyRef::steal(PyObject_Repr(obj));
  if (!repr) return false;
  Py_ssize_t size = 0;
  const char* text = PyUnicode_AsUTF8AndSize(repr.get(), &size);
  if (!text) return false;
  out.append(text, static_cast<size_t>(size));
  return true;
}

// float.__repr__ for a finite value, and dumps' own words for the others.
bool put_float(std::string& out, PyObject* obj) {
  const double v = PyFloat_AsDouble(obj);
  if (v == -1.0 && PyErr_Occurred()) return false;
  if (std::isnan(v)) return out += "NaN", true;
  if (std::isinf(v)) return out += v > 0 ? "Infinity" : "-Infinity", true;
  char* repr = PyOS_double_to_string(v, 'r', 0, Py_DTSF_ADD_DOT_0, nullptr);
  if (!repr) return false;
  out += repr;
  PyMem_Free(repr);
  return true;
}

bool put_list(std::string& out, PyObject* obj, int depth) {
  const bool list = PyList_CheckExact(obj);
  const Py_ssize_t n = list ? PyList_Size(obj) : PyTuple_Size(obj);
  if (n < 0) return false;
  out.push_back('[');
  for (Py_ssize_t i = 0; i < n; ++i) {
    if (i) out += ", ";
    PyObject* item = list ? PyList_GetItem(obj, i) : PyTuple_GetItem(obj, i);
    if (!item || !put_value(out, item, depth + 1)) return false;
  }
  out.push_back(']');
  return true;
}

bool put_dict(std::string& out, PyObject* obj, int depth) {
  out.push_back('{');
  Py_ssize_t at = 0;
  PyObject *key = nullptr, *value = nullptr;
  bool first = true;
  while (PyDict_Next(obj, &at, &key, &value)) {
    if (!PyUnicode_CheckExact(key)) return false;
    if (!first) out += ", ";
    first = false;
    if (!put_str(out, key)) return false;
    out += ": ";
    if (!put_value(out, value, depth + 1)) return false;
  }
  out.push_back('}');
  return true;
}

// Nothing here calls back into Python code, so no value can change while it is written.
bool put_value(std::string& out, PyObject* obj, int depth) {
  if (depth > kMaxDepth) return false;
  if (obj == Py_None) return out += "null", true;
  if (obj == Py_True) return out += "true", true;
  if (obj == Py_False) return out += "false", true;
  if (PyUnicode_CheckExact(obj)) return put_str(out, obj);
  if (PyLong_CheckExact(obj)) return put_int(out, obj);
  if (PyFloat_CheckExact(obj)) return put_float(out, obj);
  if (PyList_CheckExact(obj) || PyTuple_CheckExact(obj)) return put_list(out, obj, depth);
  if (PyDict_CheckExact(obj)) return put_dict(out, obj, depth);
  return false;
}

}  // namespace

std::optional<std::string> plain_json_text(PyObject* json_module, PyObject* obj) {
  if (!holds_genuine_dumps(json_module)) {
    PyErr_Clear();
    return std::nullopt;
  }
  std::string out;
  if (!put_value(out, obj, 1)) {
    PyErr_Clear();
    return std::nullopt;
  }
  return out;
}

}  // namespace qmd::python
