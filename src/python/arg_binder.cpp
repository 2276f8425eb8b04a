/*
 * Turns the first line of a method's docstring into a parameter list, then matches vectorcall
 * arguments against it. The constructor parses the text once and counts what can be given by
 * position; bind then fills one slot per parameter in signature order and leaves absent ones null,
 * so defaults are the caller's business. The checks run in a fixed order: slot count, surplus
 * positionals, the keywords one by one, positional-only names given by keyword, then missing
 * arguments. A failed check sets a Python exception and gives false, and the slots may by then be
 * partly filled.
 */
#include "python/arg_binder.hpp"

#include <fmt/format.h>

#include <cassert>

namespace qmd::python {

namespace {

// "'a'", "'a' and 'b'", "'a', 'b', and 'c'": the interpreter's list of parameter names.
std::string name_list(const std::vector<std::string_view>& names) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i != 0) {
      // The comma appears from three names up, also before the "and"; two names are joined by "
      // and " alone.
      if (names.size() > 2) out += ',';
      out += i + 1 == names.size() ? " and " : " ";
    }
    out += fmt::format("'{}'", names[i]);
  }
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

Signature::Signature(std::string_view owner, const char* doc) {
  std::string_view text(doc);
  // Only the first line is the signature; the "--" marker and the description after it are cut
  // off. With no newline, find gives npos and substr keeps the whole text.
  text = text.substr(0, text.find('\n'));
  const size_t open = text.find('(');
  // The last ')' of the line closes the list, so a parenthesis inside a default value would not
  // end it early.
  const size_t close = text.rfind(')');
  assert(open != std::string_view::npos && close != std::string_view::npos);
  const std::string_view method = text.substr(0, open);
  function_ = owner.empty() ? fmt::format("{}()", method) : fmt::format("{}.{}()", owner, method);

  // Defaults hold no comma, so the list splits on commas.
  std::string_view list = text.substr(open + 1, close - open - 1);
  // Set by a bare "*" and kept for the rest of the list. For "open(data, *, limits=None)", data is
  // positional and required, limits is keyword-only and optional, and both positional counts end
  // at 1.
  bool keyword_only = false;
  std::vector<Param> seen;
  while (!list.empty()) {
    const size_t comma = list.find(',');
    const std::string_view item = trim(list.substr(0, comma));
    list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    // "$self" marks the bound instance, which does not arrive among the call's arguments, so it
    // gets no slot. An empty item comes from an empty list or a trailing comma.
    if (item.empty() || item == "$self") continue;
    if (item == "*") {
      keyword_only = true;
      continue;
    }
    if (item == "/") {
      // "/" acts backwards: it makes the parameters before it positional-only, while "*" acts on
      // those after it.
      for (auto& p : seen) p.positional_only = true;
      continue;
    }
    const size_t eq = item.find('=');
    Param p;
    p.name = std::string(trim(item.substr(0, eq)));
    // Any "=" makes a parameter optional. The default's text is dropped here, so the code that
    // reads the slot must supply the same value itself.
    p.required = eq == std::string_view::npos;
    p.keyword_only = keyword_only;
    seen.push_back(std::move(p));
  }
  params_ = std::move(seen);
  for (const auto& p : params_) {
    if (p.keyword_only) continue;
    ++positional_;
    if (p.required) ++required_positional_;
  }
}

bool Signature::fail(const std::string& message) const {
  PyErr_SetString(PyExc_TypeError, message.c_str());
  return false;
}

// Words the message for one name or several, such as "missing 2 required positional arguments: 'a'
// and 'b'". It returns nothing, so bind gives false itself afterwards.
void Signature::fail_missing(const std::vector<std::string_view>& names, const char* kind) const {
  fail(fmt::format("{} missing {} required {} {}: {}", function_, names.size(), kind,
                   names.size() == 1 ? "argument" : "arguments", name_list(names)));
}

bool Signature::bind(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                     std::span<PyObject*> out) const {
  // A slot array of the wrong size is a mistake in the calling C++ code, not in the Python call,
  // hence SystemError instead of TypeError. The check also keeps the indexing below in range.
  if (out.size() != params_.size()) {
    PyErr_Format(PyExc_SystemError, "%s bound into %zu slots for %zu parameters",
                 function_.c_str(), out.size(), params_.size());
    return false;
  }
  for (auto& slot : out) slot = nullptr;

  const size_t given = static_cast<size_t>(nargs);
  if (given > positional_) {
    const char* verb = given == 1 ? "was" : "were";
    // Optional positional parameters give a range. With one required and one optional, three
    // arguments read "takes from 1 to 2 positional arguments but 3 were given".
    if (required_positional_ != positional_) {
      return fail(fmt::format("{} takes from {} to {} positional arguments but {} {} given",
                              function_, required_positional_, positional_, given, verb));
    }
    return fail(fmt::format("{} takes {} positional arguments but {} {} given", function_,
                            positional_, given, verb));
  }
  for (size_t i = 0; i < given; ++i) out[i] = args[i];

  std::vector<std::string_view> positional_only_by_keyword;
  const Py_ssize_t nkw = kwnames ? PyTuple_Size(kwnames) : 0;
  for (Py_ssize_t k = 0; k < nkw; ++k) {
    PyObject* key = PyTuple_GetItem(kwnames, k);
    // The vectorcall layout puts keyword values straight after the positional ones, in the order
    // of kwnames: with nargs 2, the first keyword's value is args[2].
    PyObject* value = args[nargs + k];
    Py_ssize_t len = 0;
    const char* utf8 = PyUnicode_AsUTF8AndSize(key, &len);
    if (!utf8) {
      // A name that is not valid UTF-8 can match no parameter.
      PyErr_Clear();
      PyObject* message = PyUnicode_FromFormat("%s got an unexpected keyword argument '%U'",
                                               function_.c_str(), key);
      if (message) {
        PyErr_SetObject(PyExc_TypeError, message);
        Py_DECREF(message);
      }
      return false;
    }
    const std::string_view name(utf8, static_cast<size_t>(len));
    // The parameter count stands for "not found", since valid indexes lie below it.
    size_t index = params_.size();
    for (size_t i = 0; i < params_.size(); ++i) {
      if (params_[i].name == name) {
        index = i;
        break;
      }
    }
    if (index == params_.size()) {
      return fail(fmt::format("{} got an unexpected keyword argument '{}'", function_, name));
    }
    if (params_[index].positional_only) {
      // Collected rather than refused at once, so that one message can name them all. An unknown
      // or repeated keyword met later in the loop is still reported first.
      positional_only_by_keyword.push_back(params_[index].name);
      continue;
    }
    // A filled slot means the parameter was already given by position or by an earlier keyword.
    if (out[index]) {
      return fail(fmt::format("{} got multiple values for argument '{}'", function_, name));
    }
    out[index] = value;
  }
  if (!positional_only_by_keyword.empty()) {
    std::string names;
    for (size_t i = 0; i < positional_only_by_keyword.size(); ++i) {
      if (i) names += ", ";
      names += positional_only_by_keyword[i];
    }
    return fail(fmt::format(
        "{} got some positional-only arguments passed as keyword arguments: '{}'", function_,
        names));
  }

  std::vector<std::string_view> missing;
  for (size_t i = 0; i < params_.size(); ++i) {
    const Param& p = params_[i];
    if (!p.keyword_only && p.required && !out[i]) missing.push_back(p.name);
  }
  if (!missing.empty()) {
    fail_missing(missing, "positional");
    return false;
  }
  // The list is empty again here, since a missing positional has already returned, so it can be
  // used for the keyword-only parameters.
  for (size_t i = 0; i < params_.size(); ++i) {
    const Param& p = params_[i];
    if (p.keyword_only && p.required && !out[i]) missing.push_back(p.name);
  }
  if (!missing.empty()) {
    fail_missing(missing, "keyword");
    return false;
  }
  return true;
}

}  // namespace qmd::python
