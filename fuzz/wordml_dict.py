#!/usr/bin/env python3
"""Prints a libFuzzer dictionary of the WordprocessingML names the readers look for, taken from
the readers' own sources (argv[1], the src/ folder): every string literal there that is an XML
name, with or without a prefix. A prefixed name is offered as an element and as an attribute; a
bare one (the readers match most names by their local part, and read values such as "page"
from the same tables) as a w: element, a w: attribute and as it stands."""
import glob
import os
import re
import sys

NAME = re.compile(rb'"([A-Za-z_][A-Za-z0-9_.-]*(?::[A-Za-z_][A-Za-z0-9_.-]*)?)"')
# The readers of the part XML, and the relationships reader of the package.
SOURCES = ["docx_read/*.cpp", "docx_read/*.hpp", "opc/relationships.cpp"]


def names(src):
    found = set()
    for pattern in SOURCES:
        for path in glob.glob(os.path.join(src, pattern)):
            with open(path, "rb") as f:
                text = f.read()
            # Comments and included headers hold names too, but none the readers look for.
            text = re.sub(rb"//[^\n]*|#include[^\n]*", b"", text)
            found.update(m.decode() for m in NAME.findall(text))
    return sorted(found)


def main():
    entries = []
    for name in names(sys.argv[1]):
        if ":" in name:
            entries += [f"<{name}", f" {name}=\""]
        else:
            entries += [f"<w:{name}", f" w:{name}=\"", name]
    for entry in dict.fromkeys(entries):
        print('"' + entry.replace("\\", "\\\\").replace('"', '\\"') + '"')


if __name__ == "__main__":
    main()
