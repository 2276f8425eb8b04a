// The identity attributes of a pilcrow map: "paraId" (the paragraph's id inside the editing
// document, of any form), "sourceParaId" and "ooxmlParaId" (w14:paraId texts, the one read
// from the package and the one to write) and "paraOrigin" ("synthetic" when the identity was
// made up). The last three are dropped from a pilcrow payload unless they have their form.
#pragma once

#include <string_view>

#include "crdt/value.hpp"

namespace qmd::edit {

bool keep_checked_identity_attribute(std::string_view key, const crdt::Value& value);

// Asked of every entry of every pilcrow: the three keys that may be dropped are 10 to 12 bytes
// long, which settles most other keys without a call.
inline bool keep_identity_attribute(std::string_view key, const crdt::Value& value) {
  return key.size() < 10 || key.size() > 12 || keep_checked_identity_attribute(key, value);
}

}  // namespace qmd::edit
