// The hardened XML reader: the one way any XML of a package, or produced by the engine, becomes
// an element tree. It refuses document type declarations and unknown entities and charges every
// part to the running budget while it reads.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "xml/xml_budget.hpp"
#include "xml/xml_error.hpp"
#include "xml/xml_namespace_scope.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::xml {

// A part's tree: its root, if it has one, in an arena that also keeps the bytes read.
using XmlReadResult = Result<XmlDocument, XmlError>;

// What a reader of one vocabulary adds to the tree while it is built, when only the reader still
// knows the namespace bindings in scope: annotations of the elements it cares about, and
// declarations copied onto elements that must read correctly on their own.
class XmlTreeHooks {
 public:
  // The bindings the vocabulary declares itself; every other declaration is an alias.
  virtual std::span<const NamespaceBinding> known_bindings() const = 0;
  // A start tag has been read: the element's name and attributes are final and its own
  // declarations are in `scope`. The element stays where it is while it is open.
  virtual void element_opened(XmlElement& element, const NamespaceScope& scope) = 0;
  // Where `scope` puts the names of the declarations it drops when the next element closes.
  virtual std::vector<std::string_view>* popped_declarations() = 0;
  // The element has closed: its children are in place and its declarations out of scope.
  // Attributes it adds go through `tree`.
  virtual XmlStatus element_closed(XmlElement& element, const NamespaceScope& scope,
                                   XmlTreeBuilder& tree, XmlBudget& budget,
                                   std::string_view part) = 0;
  // A child of the first root has opened (its attributes read, `element_opened` told): whether
  // its own children are streamed, each handed to `streamed_child_closed` as it closes (after
  // `element_closed`) and then dropped from the tree. One element at most streams its children.
  virtual bool streams_children(const XmlElement& /*root*/, const XmlElement& /*child*/) { return false; }
  // A streamed child has closed; its subtree is readable until this returns, and never after.
  virtual void streamed_child_closed(const XmlElement& /*child*/) {}
  // A streamed child's start tag begins `rest` (the input from its '<' to the end), opening at
  // `depth`: the hooks may read the whole child from the bytes themselves instead of having its
  // subtree built. They take it only when the reader would have read it without failure and
  // told them nothing they do not learn here, and charge `budget` exactly what the reader would
  // have charged for it. Returns the length of the child's bytes taken, or 0 to leave it to the
  // reader.
  virtual size_t take_streamed_child(std::string_view /*rest*/, size_t /*depth*/,
                                     const NamespaceScope& /*scope*/, XmlBudget& /*budget*/) {
    return 0;
  }
  // The first byte of the input that the hooks may still be reading on other threads, or null
  // when they read none: the reader gives back no input from there on.
  virtual const char* first_input_byte_in_use() const { return nullptr; }
  // The read is over, ended or failed: its input goes once this returns, and nothing may read
  // it any more.
  virtual void reading_ended() {}

 protected:
  ~XmlTreeHooks() = default;
};

// Reads one part of a package: repairs bare ampersands, then reads the tree. `part` names the
// part in failures. The document keeps the bytes (or their repaired copy) its slices point into.
XmlReadResult parse_xml_part(XmlSource bytes, std::string_view part, XmlBudget& budget,
                             XmlTreeHooks* hooks = nullptr);

// Reads XML that the engine wrote itself, without the ampersand repair.
XmlReadResult read_xml_tree(XmlSource bytes, std::string_view part, XmlBudget& budget,
                            XmlTreeHooks* hooks = nullptr);

// Whether the reader takes the bytes as UTF-8: no UTF-16 byte-order mark or look, and no
// declared encoding of the windows-1252 family.
bool read_as_utf8(std::string_view bytes);
// Bytes that the reader takes in another character set, as UTF-8 the way the reader decodes
// them: the byte-order mark dropped and the declaration's encoding label, when there is one,
// saying UTF-8; every other character as it was. Nothing when they do not decode.
std::optional<std::string> transcoded_to_utf8(std::string_view bytes);

// The ampersands that begin no well-formed reference ("&name;", "&#digits;", "&#xhex;").
size_t count_bare_ampersands(std::string_view bytes);
// The bytes with each bare ampersand written as "&amp;".
std::string repair_bare_ampersands(std::string_view bytes, size_t bare_count);

}  // namespace qmd::xml
