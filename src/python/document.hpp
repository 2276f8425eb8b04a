// The Python Document: an opened package and the borrow flag that orders the calls on it.
#pragma once

#include <Python.h>

#include <memory>
#include <utility>

#include "docx_document/borrow_flag.hpp"
#include "docx_document/opened_document.hpp"

namespace qmd::python {

// The binding speaks the engine's vocabulary throughout.
using namespace qmd::document;

struct DocumentRecord {
  explicit DocumentRecord(std::unique_ptr<OpenedDocument> s) : state(std::move(s)) {}
  BorrowFlag borrow;
  std::unique_ptr<OpenedDocument> state;
};

// Wraps the state into a new Document, its borrow flag free. If the object cannot be made the
// state is dropped and the interpreter's error is set.
PyObject* new_document_object(std::unique_ptr<OpenedDocument> state);

// Takes the borrow for one call and gives it back when the call ends; a refused take raises
// RuntimeError at once.
class DocumentBorrow {
 public:
  enum class Mode { Shared, Exclusive };
  DocumentBorrow(PyObject* document, Mode mode);
  DocumentBorrow(const DocumentBorrow&) = delete;
  DocumentBorrow& operator=(const DocumentBorrow&) = delete;
  ~DocumentBorrow();
  // False when the take was refused; the RuntimeError is then set.
  bool held() const { return flag_ != nullptr; }

 private:
  BorrowFlag* flag_ = nullptr;
  Mode mode_;
};

}  // namespace qmd::python
