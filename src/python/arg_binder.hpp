// Binds the vectorcall arguments of a method to its signature, with the interpreter's own
// TypeError wordings. The signature is read from the method's docstring, so the text that
// inspect.signature shows and the rules the binder applies cannot drift apart.
#pragma once

#include <Python.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qmd::python {

// Docstring of a member: its text signature, the "--" line, an empty line, the description.
#define QMD_DOC(signature, description) signature "\n--\n\n" description

class Signature {
 public:
  // `owner` is the class name ("" for a module function); `doc` a QMD_DOC text.
  Signature(std::string_view owner, const char* doc);

  size_t size() const { return params_.size(); }
  std::string_view name(size_t i) const { return params_[i].name; }

  // Fills `out` (one slot per parameter, in signature order) with borrowed references, nullptr
  // for a parameter left out. False with TypeError set when the call does not fit.
  bool bind(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
            std::span<PyObject*> out) const;

 private:
  struct Param {
    std::string name;
    bool keyword_only = false;
    bool positional_only = false;
    bool required = true;
  };
  bool fail(const std::string& message) const;
  void fail_missing(const std::vector<std::string_view>& names, const char* kind) const;

  std::string function_;  // "Class.method()"
  std::vector<Param> params_;
  size_t positional_ = 0;           // parameters that can be given by position
  size_t required_positional_ = 0;
};

}  // namespace qmd::python
