#!/usr/bin/env python3
"""Seeds for the package-parts fuzz target, written into the folder given as argv[1]: the seed
packages of the package-level targets (with the packages the Python tests and the demo build),
each split into the parts fuzz/package_builder.hpp puts back together, joined by NUL bytes,
with the relationship ids of the parts rewritten to the ids the builder gives them."""
import io
import os
import re
import runpy
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import fixture_packages  # noqa: E402

# The slots of fuzz/package_builder.hpp, in its order. The main part, the header, the footer and
# the chart are found through relationships (the builder gives the last three a relationship of
# their own name); the others by their usual names.
SLOTS = ["main", "word/styles.xml", "word/numbering.xml", "word/settings.xml", "word/comments.xml",
         "word/commentsExtended.xml", "word/commentsIds.xml", "word/commentsExtensible.xml",
         "word/footnotes.xml", "word/endnotes.xml", "header", "footer", "chart",
         "word/theme/theme1.xml", "word/fontTable.xml"]
# The builder's relationships that every story part has.
STORY_IDS = {"image": "image", "hyperlink": "link"}


def relationships(z, name):
    """(id, type's last segment, target, external) of a relationships part, or []."""
    try:
        text = z.read(name).decode("utf-8", "replace")
    except KeyError:
        return []
    out = []
    for m in re.finditer(r"<Relationship\b([^>]*)/?>", text):
        attrs = dict(re.findall(r'(\w+)="([^"]*)"', m.group(1)))
        if "Id" in attrs and "Type" in attrs and "Target" in attrs:
            out.append((attrs["Id"], attrs["Type"].rsplit("/", 1)[-1], attrs["Target"],
                        attrs.get("TargetMode") == "External"))
    return out


def rels_name(part):
    folder, _, base = part.rpartition("/")
    return f"{folder}/_rels/{base}.rels" if folder else f"_rels/{base}.rels"


def resolve(part, target):
    """The part a relationship of `part` (empty for the package's own) names."""
    if target.startswith("/"):
        return target[1:]
    parts = part.split("/")[:-1]
    for piece in target.split("/"):
        if piece == "..":
            parts = parts[:-1]
        elif piece not in ("", "."):
            parts.append(piece)
    return "/".join(parts)


def renamed(data, mapping):
    """`data` with every quoted relationship id of `mapping` replaced by its new id."""
    for old, new in mapping.items():
        data = data.replace(b'"' + old.encode() + b'"', b'"' + new.encode() + b'"')
    return data


def trimmed(data):
    """A styles part with a few of its styles: python-docx's template holds 164 of them, and a
    seed that long slows every run the fuzzer makes from it."""
    for pattern, keep in ((rb"<w:style\b.*?</w:style>", 12), (rb"<w:lsdException\b[^>]*/>", 8)):
        seen = [0]

        def drop(m):
            seen[0] += 1
            return m.group(0) if seen[0] <= keep else b""

        data = re.sub(pattern, drop, data, flags=re.S)
    return data


def split(package):
    """The NUL-joined parts of a package, or None when it has no main part to read."""
    try:
        z = zipfile.ZipFile(io.BytesIO(package))
        names = set(z.namelist())
    except zipfile.BadZipFile:
        return None
    main = "word/document.xml"
    for _id, kind, target, external in relationships(z, "_rels/.rels"):
        if kind == "officeDocument" and not external:
            main = resolve("", target)
            break
    if main not in names:
        return None
    main_rels = relationships(z, rels_name(main))
    found = {}
    mapping = {}
    for rid, kind, target, external in main_rels:
        if kind in STORY_IDS and (kind != "hyperlink" or external):
            mapping.setdefault(rid, STORY_IDS[kind])
        if kind in ("header", "footer", "chart") and not external and kind not in found:
            found[kind] = resolve(main, target)
            mapping[rid] = kind
    pieces = []
    for key in SLOTS:
        name = main if key == "main" else found.get(key, key)
        data = z.read(name) if name in names else b""
        if key in ("main", "header", "footer"):
            own = mapping if key == "main" else {
                rid: STORY_IDS[kind] for rid, kind, _t, _e in relationships(z, rels_name(name))
                if kind in STORY_IDS}
            data = renamed(data, own)
        if key == "word/styles.xml":
            data = trimmed(data)
        pieces.append(data.replace(b"\0", b""))
    while pieces and not pieces[-1]:
        pieces.pop()
    return b"\0".join(pieces)


def main():
    fixture_packages.use_project_python()
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    packages = {}
    with tempfile.TemporaryDirectory() as work:
        # The views target's seeds are the open target's (which hold the fixture packages) and
        # one more.
        sys.argv = ["document_views.py", work]
        runpy.run_path(os.path.join(HERE, "document_views.py"), run_name="__main__")
        for name in sorted(os.listdir(work)):
            with open(os.path.join(work, name), "rb") as f:
                packages[name] = f.read()
    written = set()
    for name, package in packages.items():
        parts = split(package)
        if parts and parts not in written:
            written.add(parts)
            with open(os.path.join(out, name.rsplit(".", 1)[0]), "wb") as f:
                f.write(parts)


if __name__ == "__main__":
    main()
