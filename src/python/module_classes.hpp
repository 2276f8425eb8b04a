// The module's 13 classes: heap types made from specs once per process, reporting the module
// name "quillmere_docx", final, not constructible from Python, without instance dictionary or
// weak references, and not tracked by the garbage collector.
#pragma once

#include <Python.h>

#include <new>
#include <type_traits>
#include <utility>

namespace qmd::python {

enum class ModuleClass : uint8_t {
  Document,
  Paragraph,
  TextRun,
  Table,
  TableRow,
  TableCell,
  Section,
  HeaderFooter,
  Structure,
  Edit,
  Layout,
  DisplayList,
  Png,
  Count,
};

// The class name without its module ("Document").
const char* module_class_name(ModuleClass c);

// Borrowed; made on first use. nullptr with the error set when it cannot be made.
PyTypeObject* module_class(ModuleClass c);

// The PyType_Spec of each class, from the file that defines its members.
PyType_Spec& document_type_spec();
PyType_Spec& view_class_type_spec(ModuleClass c);   // Paragraph to Edit
PyType_Spec& other_class_type_spec(ModuleClass c);  // Layout, DisplayList, Png

// The flags every class is made with: no Py_TPFLAGS_BASETYPE (final), no GC.
inline constexpr unsigned long kClassFlags =
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION;

// An instance: the object header followed by the class's engine-side record.
template <class Payload>
struct ClassObject {
  PyObject ob_base;
  Payload payload;
};

template <class Payload>
Payload& payload_of(PyObject* self) {
  return reinterpret_cast<ClassObject<Payload>*>(self)->payload;
}

// A class resolved once with its allocation, for callers that make many instances in a row.
struct ClassAllocation {
  PyTypeObject* type = nullptr;
  allocfunc alloc = nullptr;
};

// nullptr type with the interpreter's error set when the class cannot be made.
inline ClassAllocation class_allocation(ModuleClass c) {
  PyTypeObject* type = module_class(c);
  if (!type) return {};
  return {type, reinterpret_cast<allocfunc>(PyType_GetSlot(type, Py_tp_alloc))};
}

// Allocates an instance through the base object's allocation and builds its record from
// `args`. If allocation fails nothing is built and the interpreter's error is set.
template <class Payload, class... Args>
PyObject* new_instance_of(const ClassAllocation& c, Args&&... args) {
  PyObject* self = c.alloc(c.type, 0);
  if (!self) return nullptr;
  try {
    new (&reinterpret_cast<ClassObject<Payload>*>(self)->payload)
        Payload(std::forward<Args>(args)...);
  } catch (...) {
    // The record was never built, so the object goes back without running its destructor.
    reinterpret_cast<freefunc>(PyType_GetSlot(c.type, Py_tp_free))(self);
    Py_DECREF(c.type);
    throw;
  }
  return self;
}

template <class Payload, class... Args>
PyObject* new_instance(ModuleClass c, Args&&... args) {
  const ClassAllocation allocation = class_allocation(c);
  if (!allocation.type) return nullptr;
  return new_instance_of<Payload>(allocation, std::forward<Args>(args)...);
}

template <class Payload>
void dealloc_instance(PyObject* self) {
  PyTypeObject* type = Py_TYPE(self);
  reinterpret_cast<ClassObject<Payload>*>(self)->payload.~Payload();
  auto free_slot = reinterpret_cast<freefunc>(PyType_GetSlot(type, Py_tp_free));
  free_slot(self);
  // Instances of heap types hold a reference to their type.
  Py_DECREF(type);
}

}  // namespace qmd::python
