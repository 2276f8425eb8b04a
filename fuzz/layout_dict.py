#!/usr/bin/env python3
"""Prints a libFuzzer dictionary of the layout input's JSON keys and kind names, taken from the
record descriptions themselves (argv[1], the src/ folder): every string literal that names a field,
an alternative of a tagged union or a name of a string enum in the description headers of the
layout input and of the builder's input read back from it. Each is offered as a quoted string, as
an object key and as the kind member that tags a union, beside the JSON words and the brackets an
envelope is made of."""
import glob
import os
import re
import sys

SOURCES = ["layout_input/*_json.hpp", "build_input/*_json.hpp"]
# json::field(&R::m, "key"); the tag key of json::tagged_union<U>("Name", "kind", ...).
KEY = re.compile(rb'(?:json::field\s*\(\s*&[A-Za-z_:]+\s*,\s*|tagged_union<[^>]*>\s*\(\s*"[A-Za-z]+"\s*,\s*)'
                 rb'"([A-Za-z_][A-Za-z0-9_]*)"')
# json::variant<T>("kind") and json::fallback<T>("kind"): the names a union's tag takes.
KIND = re.compile(rb'json::(?:variant|fallback)\s*<[^;]*?>\s*\(\s*"([A-Za-z_][A-Za-z0-9_]*)"')
# The names of a json::string_enum table: {Enum::value, "name"}.
ENUM = re.compile(rb'\{\s*[A-Za-z_]+::[A-Za-z_]+\s*,\s*"([A-Za-z_][A-Za-z0-9_]*)"\s*\}')
SYNTAX = ["{", "}", "[", "]", ":", ",", "true", "false", "null", "-1", "0", "1.5", "1e300", '"\\u00e9"',
          '"\\ud83d\\ude00"', '{"measured":[', '{"block":', ',"measure":', ',"options":{']


def names(src):
    keys, kinds, words = set(), set(), set()
    for pattern in SOURCES:
        for path in glob.glob(os.path.join(src, pattern)):
            with open(path, "rb") as f:
                text = re.sub(rb"//[^\n]*", b"", f.read())
            keys.update(m.decode() for m in KEY.findall(text))
            kinds.update(m.decode() for m in KIND.findall(text))
            words.update(m.decode() for m in ENUM.findall(text))
    return sorted(keys), sorted(kinds), sorted(words)


def main():
    keys, kinds, words = names(sys.argv[1])
    entries = list(SYNTAX)
    entries += [e for key in keys for e in (f'"{key}"', f'"{key}":')]
    entries += [e for kind in kinds for e in (f'"{kind}"', f'"kind":"{kind}"')]
    entries += [f'"{word}"' for word in words]
    for entry in dict.fromkeys(entries):
        print('"' + entry.replace("\\", "\\\\").replace('"', '\\"') + '"')


if __name__ == "__main__":
    main()
