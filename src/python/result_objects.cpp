/*
 * Turns compact JSON text into Python objects in one pass, one character at a time, with a stack
 * of open containers and a single token buffer. put feeds the characters to a small state machine;
 * a finished token or closed bracket goes through attach into the innermost open container, or
 * becomes the root when none is open. State lives in the object between calls, so pieces may be
 * cut anywhere. Call put for each piece in order, then finish once to take the root. The first
 * failure sticks and leaves a Python error set.
 */
#include "python/result_objects.hpp"

#include <charconv>

#include "base/utf8.hpp"
#include "python/exceptions.hpp"

namespace qmd::python {

namespace {

bool is_number_char(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// The characters alone pick the type: "1.0" and "1e5" become floats, "10" an int.
PyObject* number_object(std::string_view text) {
  if (text.find_first_of(".eE") != std::string_view::npos) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc() && end == text.data() + text.size()) return PyFloat_FromDouble(value);
    // Out of range: what float() of the text gives.
    PyRef str = PyRef::steal(PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
    return str ? PyFloat_FromString(str.get()) : nullptr;
  }
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc() && end == text.data() + text.size()) return PyLong_FromLongLong(value);
  // Reached when the digits do not fit a long long, such as 9223372036854775808, which Python
  // holds as a big int. The copy supplies the terminating null that a string_view lacks.
  return PyLong_FromString(std::string(text).c_str(), nullptr, 10);
}

// After a failed or abandoned build this releases the half-built containers, waiting keys and
// root. After a successful finish only the key table's own references remain, and the dictionaries
// hold theirs.
ResultObjects::~ResultObjects() {
  for (Open& o : open_) {
    Py_XDECREF(o.key);
    Py_DECREF(o.container);
  }
  for (auto& [text, key] : keys_) Py_DECREF(key);
  Py_XDECREF(root_);
}

// A null message means that a Python call has already set the error. An error already pending is
// never replaced. Returning false lets callers write "return fail(...)".
bool ResultObjects::fail(const char* message) {
  failed_ = true;
  if (message != nullptr && !PyErr_Occurred()) {
    if (PyObject* docx_error = module_exception(ModuleException::DocxError)) raise_message(docx_error, message);
  }
  return false;
}

// Returns a new reference; the table keeps one of its own until the builder is destroyed.
PyObject* ResultObjects::key_object() {
  if (const auto found = keys_.find(std::string_view(token_)); found != keys_.end()) {
    Py_INCREF(found->second);
    return found->second;
  }
  PyObject* key = PyUnicode_DecodeUTF8(token_.data(), static_cast<Py_ssize_t>(token_.size()), nullptr);
  if (key == nullptr) return nullptr;
  // Interned as the records' keys are (record_objects), which this road stands in for.
  PyUnicode_InternInPlace(&key);
  // Stored only after interning, which may swap the pointer for an equal str. The table takes over
  // this reference, so the caller needs another.
  keys_.emplace(token_, key);
  Py_INCREF(key);
  return key;
}

bool ResultObjects::attach(PyObject* value) {
  // Callers pass the result of an object-creating call unchecked; null means it failed with its
  // error set.
  if (value == nullptr) return fail(nullptr);
  if (open_.empty()) {
    if (root_ != nullptr) {
      Py_DECREF(value);
      return fail("the result holds more than one value");
    }
    root_ = value;
    return true;
  }
  Open& top = open_.back();
  if (!top.is_dict) {
    // Appending takes its own reference, as does setting a dictionary item, so the one passed in
    // is dropped whether or not the call succeeds.
    const int appended = PyList_Append(top.container, value);
    Py_DECREF(value);
    return appended == 0 || fail(nullptr);
  }
  const int set = PyDict_SetItem(top.container, top.key, value);
  Py_DECREF(value);
  // With no key waiting, the next string in this dictionary is read as a key.
  Py_CLEAR(top.key);
  return set == 0 || fail(nullptr);
}

// A string, number or word ends: its object joins the open container (a string in a dictionary
// awaiting a key becomes that key).
bool ResultObjects::end_token() {
  const State ended = state_;
  state_ = State::between;
  if (ended == State::string) {
    if (!open_.empty() && open_.back().is_dict && open_.back().key == nullptr) {
      open_.back().key = key_object();
      return open_.back().key != nullptr || fail(nullptr);
    }
    return attach(PyUnicode_DecodeUTF8(token_.data(), static_cast<Py_ssize_t>(token_.size()), nullptr));
  }
  if (ended == State::number) return attach(number_object(token_));
  if (token_ == "true") return attach(Py_NewRef(Py_True));
  if (token_ == "false") return attach(Py_NewRef(Py_False));
  if (token_ == "null") return attach(Py_NewRef(Py_None));
  return fail("the result is not JSON");
}

bool ResultObjects::between(char c) {
  switch (c) {
    case ',':
    case ':':
      return true;
    case '{':
    case '[': {
      PyObject* container = c == '{' ? PyDict_New() : PyList_New(0);
      if (container == nullptr) return fail(nullptr);
      open_.push_back(Open{container, nullptr, c == '{'});
      return true;
    }
    case '}':
    case ']': {
      // The bracket must match the kind of the innermost container, and a key still waiting would
      // have no value.
      if (open_.empty() || open_.back().is_dict != (c == '}') || open_.back().key != nullptr)
        return fail("the result is not JSON");
      PyObject* closed = open_.back().container;
      // Popped first, so that attach sees the parent: in {"a":[1]} the list leaves the stack and
      // is then stored under "a".
      open_.pop_back();
      return attach(closed);
    }
    case '"':
      token_.clear();
      state_ = State::string;
      return true;
    default:
      token_.assign(1, c);
      if (is_number_char(c)) {
        state_ = State::number;
      } else if (c >= 'a' && c <= 'z') {
        state_ = State::word;
      } else {
        return fail("the result is not JSON");
      }
      return true;
  }
}

bool ResultObjects::put(std::string_view piece) {
  if (failed_) return false;
  size_t i = 0;
  while (i < piece.size()) {
    const char c = piece[i];
    switch (state_) {
      case State::between:
        if (!between(c)) return false;
        ++i;
        break;
      case State::string: {
        // The run up to the next quote or backslash in one append.
        size_t end = i;
        while (end < piece.size() && piece[end] != '"' && piece[end] != '\\') ++end;
        token_.append(piece.substr(i, end - i));
        i = end;
        // The piece ended inside the string; token_ keeps the text so far and the next piece
        // continues it. Decoding waits for the closing quote, so a multi-byte character may be
        // split between pieces.
        if (i == piece.size()) break;
        ++i;
        if (piece[i - 1] == '"') {
          if (!end_token()) return false;
        } else {
          state_ = State::escape;
        }
        break;
      }
      case State::escape: {
        ++i;
        // The default after a one-character escape; the 'u' case overrides it to collect four hex
        // digits.
        state_ = State::string;
        switch (c) {
          case '"': token_.push_back('"'); break;
          case '\\': token_.push_back('\\'); break;
          case '/': token_.push_back('/'); break;
          case 'b': token_.push_back('\b'); break;
          case 'f': token_.push_back('\f'); break;
          case 'n': token_.push_back('\n'); break;
          case 'r': token_.push_back('\r'); break;
          case 't': token_.push_back('\t'); break;
          case 'u':
            state_ = State::unicode;
            code_ = 0;
            hex_digits_ = 0;
            break;
          default:
            return fail("the result is not JSON");
        }
        break;
      }
      case State::unicode: {
        const int digit = hex_value(c);
        if (digit < 0) return fail("the result is not JSON");
        ++i;
        code_ = code_ * 16 + static_cast<uint32_t>(digit);
        if (++hex_digits_ == 4) {
          // The writers escape only control characters this way; a surrogate never comes.
          if (code_ >= 0xD800 && code_ <= 0xDFFF) return fail("the result is not JSON");
          append_utf8(token_, code_);
          state_ = State::string;
        }
        break;
      }
      case State::number:
      case State::word: {
        const bool continues = state_ == State::number ? is_number_char(c) : (c >= 'a' && c <= 'z');
        if (continues) {
          token_.push_back(c);
          ++i;
        } else if (!end_token()) {
          return false;
        }
        break;
      }
    }
  }
  return true;
}

PyRef ResultObjects::finish() {
  if (failed_) return {};
  // A bare top-level number or word, such as 42, has no following character to end it, so it ends
  // here.
  if ((state_ == State::number || state_ == State::word) && !end_token()) return {};
  if (state_ != State::between || !open_.empty() || root_ == nullptr) {
    fail("the result ended inside a value");
    return {};
  }
  // Ownership passes to the caller, and the emptied root_ keeps the destructor from releasing it.
  return PyRef::steal(std::exchange(root_, nullptr));
}

PyRef result_objects(std::string_view text) {
  // Left running, the collector took more time walking the growing result than building it.
  const CollectorPause paused;
  // Declared after the pause, so it is destroyed first, while the collector is still off.
  ResultObjects objects;
  if (!objects.put(text)) return {};
  return objects.finish();
}

}  // namespace qmd::python
