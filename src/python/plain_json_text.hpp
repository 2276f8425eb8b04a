// The text `json.dumps(obj)` gives, written here without the interpreter for the values an
// envelope is made of: dumps makes a str object for every key, string and number and joins them,
// which costs a long document more than reading the text does. The twin of json_dumps_object
// (json_bridge.hpp), which every value outside this path still goes through; a differential test
// holds the two to the same bytes.
#pragma once

#include <Python.h>

#include <optional>
#include <string>

namespace qmd::python {

// The text of `json_module.dumps(obj)` when that module still holds the json package's own
// `dumps` and default encoder, and `obj` is made only of exact dicts with str keys, lists,
// tuples, strs, ints, floats, True, False and None, nested at most 128 deep; std::nullopt, with no
// error set, for anything else (a cycle included), which dumps then writes or refuses as it does.
std::optional<std::string> plain_json_text(PyObject* json_module, PyObject* obj);

}  // namespace qmd::python
