// The Python objects of an engine result, built straight from the compact JSON text the engine
// wrote, with no str of the whole text and no call into the json module. The objects are those
// `json.loads` gives of the same text: dictionaries in the text's key order, a number with a
// fraction or an exponent a float and any other an int, and each key text one shared str per
// result. The builder takes the text in pieces of any size, so a writer may also hand it over as
// it writes. Needs the interpreter lock throughout.
#pragma once

#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "python/py_ref.hpp"

namespace qmd::python {

// Pauses the cyclic collector while a result is built, up to the end of the scope however it is
// left (a C++ exception included). A result is a tree, so building it can make no cycle for the
// collector to find; left running, the collector would walk the growing result again and again
// as its containers are made. The lock is held throughout, so no other thread sees it paused.
class CollectorPause {
 public:
  CollectorPause() : collecting_(PyGC_Disable()) {}
  CollectorPause(const CollectorPause&) = delete;
  CollectorPause& operator=(const CollectorPause&) = delete;
  ~CollectorPause() {
    if (collecting_) PyGC_Enable();
  }

 private:
  int collecting_;
};

class ResultObjects {
 public:
  ResultObjects() = default;
  ResultObjects(const ResultObjects&) = delete;
  ResultObjects& operator=(const ResultObjects&) = delete;
  ~ResultObjects();

  // False once building failed, with the Python error set.
  bool put(std::string_view piece);

  // The whole value, or null with the Python error set when building failed or the text ended
  // inside a value.
  PyRef finish();

 private:
  enum class State : uint8_t { between, string, escape, unicode, number, word };
  struct Open {
    PyObject* container;  // owned
    PyObject* key;        // owned; the dictionary's key awaiting its value
    bool is_dict;
  };
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };

  bool between(char c);
  bool end_token();
  bool attach(PyObject* value);  // steals `value`
  bool fail(const char* message);
  PyObject* key_object();

  std::vector<Open> open_;
  PyObject* root_ = nullptr;  // owned
  std::string token_;
  std::unordered_map<std::string, PyObject*, KeyHash, std::equal_to<>> keys_;  // owned values
  State state_ = State::between;
  uint32_t code_ = 0;
  int hex_digits_ = 0;
  bool failed_ = false;
};

// The objects of one whole compact JSON text; null with the Python error set when it does not read
// (DocxError, which only a fault of the engine's writers can cause).
PyRef result_objects(std::string_view text);

// What json.loads gives of one number's text: a float when it has a fraction or an exponent, else
// an int. A new reference, or null with the Python error set.
PyObject* number_object(std::string_view text);

}  // namespace qmd::python
