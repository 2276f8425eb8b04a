// An optional value held behind one pointer: absent costs eight bytes, present one allocation.
// Most primitives carry no metadata and most metadata a few of its keys, so the bundle and the
// records and texts inside it are held this way instead of at their full size in every holder.
// It is the JSON layer's box, with its codec: absent writes null or is left out, null reads as
// absent, copies are deep.
#pragma once

#include "json/boxed.hpp"

namespace qmd::display {

template <class T>
using OutOfLine = json::Boxed<T>;

}  // namespace qmd::display
