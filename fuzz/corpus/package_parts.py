#!/usr/bin/env python3
"""Seeds for the package-parts fuzz target, written into the folder given as argv[1]: the seed
packages of the package-level targets and the packages the Python tests build (python-docx's
own template, pictures, charts), each split into the parts fuzz/package_builder.hpp puts back
together, joined by NUL bytes, with the relationship ids of the parts rewritten to the ids the
builder gives them."""
import importlib
import io
import os
import re
import runpy
import sys
import tempfile
import types
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
OFFICE = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"

# The slots of fuzz/package_builder.hpp, in its order: (fixed name or relationship type, the
# builder's relationship id). Header, footer and chart are found through the main part's
# relationships, the others by their usual names.
SLOTS = [
    ("main", ""),
    ("word/styles.xml", "styles"),
    ("word/numbering.xml", "numbering"),
    ("word/settings.xml", "settings"),
    ("word/comments.xml", "comments"),
    ("word/commentsExtended.xml", "commentsExtended"),
    ("word/commentsIds.xml", "commentsIds"),
    ("word/commentsExtensible.xml", "commentsExtensible"),
    ("word/footnotes.xml", "footnotes"),
    ("word/endnotes.xml", "endnotes"),
    ("header", "header"),
    ("footer", "footer"),
    ("chart", "chart"),
]
# Relationships every story part of the built package has.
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
    for key, _rid in SLOTS:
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


def test_packages():
    """The packages the Python tests build, when their requirements import (they live in the
    project's virtual environment, which `make bootstrap` makes)."""
    sys.path.insert(0, os.path.join(ROOT, "tests", "python"))
    # The builders never call the module; the test files import it at the top.
    sys.modules.setdefault("_quillmere_docx", types.ModuleType("_quillmere_docx"))
    try:
        import docx
        drawings = importlib.import_module("test_drawings")
        charts = importlib.import_module("test_charts")
    except ImportError:
        return {}
    blank = io.BytesIO()
    docx.Document().save(blank)
    return {"template.docx": blank.getvalue(), "pictures.docx": drawings.picture_document(),
            "charts.docx": charts.chart_package()}


def main():
    venv_python = os.path.join(ROOT, ".venv", "bin", "python")
    if os.environ.get("QMD_SEEDS_IN_VENV") != "1" and os.path.exists(venv_python):
        os.environ["QMD_SEEDS_IN_VENV"] = "1"
        os.execv(venv_python, [venv_python, os.path.abspath(__file__), *sys.argv[1:]])
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    packages = {}
    with tempfile.TemporaryDirectory() as work:
        # The views target's seeds are the open target's and one more.
        sys.argv = ["document_views.py", work]
        runpy.run_path(os.path.join(HERE, "document_views.py"), run_name="__main__")
        for name in sorted(os.listdir(work)):
            with open(os.path.join(work, name), "rb") as f:
                packages[name] = f.read()
    packages.update(test_packages())
    written = set()
    for name, package in packages.items():
        parts = split(package)
        if parts and parts not in written:
            written.add(parts)
            with open(os.path.join(out, name.rsplit(".", 1)[0]), "wb") as f:
                f.write(parts)


if __name__ == "__main__":
    main()
