// The identity attributes of a pilcrow map: "paraId" (the paragraph's id inside the editing
// document, of any form), "sourceParaId" and "ooxmlParaId" (w14:paraId texts, the one read
// from the package and the one to write) and "paraOrigin" ("synthetic" when the identity was
// made up). The last three are dropped from a pilcrow payload unless they have their form.
#pragma once

#include <string_view>

#include "crdt/value.hpp"

namespace qmd::edit {

bool keep_identity_attribute(std::string_view key, const crdt::Value& value);

}  // namespace qmd::edit
