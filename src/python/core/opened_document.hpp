// The engine state behind one Python Document. Opening fills it; until the opener is wired
// in it holds nothing.
#pragma once

namespace qmd::python {

struct OpenedDocument {};

}  // namespace qmd::python
