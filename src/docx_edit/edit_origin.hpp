// Who made an edit: it decides the origin of the edit's write transaction.
#pragma once

#include <cstdint>

namespace qmd::edit {

enum class EditOrigin : uint8_t { Local, Agent, Remote, System };

}  // namespace qmd::edit
