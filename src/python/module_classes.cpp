/*
 * Makes each Python class from its spec on first request and keeps it in a per-class slot, so
 * later calls return the same type object.
 */
#include "python/module_classes.hpp"

#include <array>

#include "python/process_once.hpp"
#include "python/view_objects.hpp"

namespace qmd::python {

namespace {

constexpr size_t kCount = static_cast<size_t>(ModuleClass::Count);

constexpr std::array<const char*, kCount> kNames{
    "Document", "Paragraph", "TextRun", "Table",  "TableRow",    "TableCell", "Section",
    "HeaderFooter", "Structure", "Edit", "Layout", "DisplayList", "Png",
};

std::array<ProcessOnce, kCount> g_types;

}  // namespace

const char* module_class_name(ModuleClass c) { return kNames[static_cast<size_t>(c)]; }

PyTypeObject* module_class(ModuleClass c) {
  PyObject* type = g_types[static_cast<size_t>(c)].get([c] {
    // Relies on enumerator order: the comparison sends Paragraph to Edit to the view specs and
    // Layout to Png to the others.
    PyType_Spec& spec = c == ModuleClass::Document ? document_type_spec()
                        : c < ModuleClass::Layout  ? view_class_type_spec(c)
                                                   : other_class_type_spec(c);
    return PyType_FromSpec(&spec);
  });
  return reinterpret_cast<PyTypeObject*>(type);
}

}  // namespace qmd::python
