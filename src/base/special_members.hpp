// The copy, move, comparison and destruction of a record whose members are costly to compile (a
// union of many records, or a record held out of line): declared in its header, defined once in
// its family's source file. A unit that holds, passes or destroys one then calls these members
// instead of instantiating the whole union's in itself.
#pragma once

// In the record's body; its default and converting constructors are declared beside it.
#define QMD_SPECIAL_MEMBERS_DECLARED(T) \
  QMD_COPIES_DECLARED(T);               \
  friend bool operator==(const T&, const T&)

// The same without the comparison, for a type that is never compared (a failure, say); defined
// by QMD_SPECIAL_MEMBERS_DEFINED all the same.
#define QMD_COPIES_DECLARED(T) \
  T(const T&);                 \
  T(T&&) noexcept;             \
  T& operator=(const T&);      \
  T& operator=(T&&) noexcept;  \
  ~T()

// In the family's source file, in the record's namespace; the comparison is defined apart.
#define QMD_SPECIAL_MEMBERS_DEFINED(T)      \
  T::T(const T&) = default;                 \
  T::T(T&&) noexcept = default;             \
  T& T::operator=(const T&) = default;      \
  T& T::operator=(T&&) noexcept = default;  \
  T::~T() = default;

// A union record (a struct deriving from its std::variant): default-constructs its first member
// and compares as its variant does.
#define QMD_UNION_MEMBERS_DECLARED(T) \
  using variant::variant;             \
  T();                                \
  QMD_SPECIAL_MEMBERS_DECLARED(T)

#define QMD_UNION_MEMBERS_DEFINED(T)                                    \
  T::T() = default;                                                     \
  QMD_SPECIAL_MEMBERS_DEFINED(T)                                        \
  bool operator==(const T& a, const T& b) {                             \
    return static_cast<const T::variant&>(a) == static_cast<const T::variant&>(b); \
  }

// A record with a default constructor beside them, for the records that are not built as
// aggregates (their builders set their members one by one): with its default constructor
// inline and defaulted, `T{}` still zeroes what has no initialiser. The comparison is defined
// apart, with QMD_COMPARISON_DEFINED.
#define QMD_RECORD_MEMBERS_DECLARED(T) \
  T() = default;                       \
  QMD_SPECIAL_MEMBERS_DECLARED(T)

// A record built as an aggregate (designated initialisers) keeps its implicit copies, moves and
// destruction, since declaring any of them would end aggregate initialisation or its moves; its
// comparison, which instantiates every member's, is still compiled once in the family's source.
// Where such a record is held in a docx::OptionalBox, the box's copies and destruction are
// compiled once instead (QMD_BOX_MEMBERS_DECLARED, docx_model/boxed.hpp).
#define QMD_COMPARISON_DECLARED(T) friend bool operator==(const T&, const T&)
#define QMD_COMPARISON_DEFINED(T) bool operator==(const T&, const T&) = default;
