#!/usr/bin/env python3
"""Seeds for the text painters' target, into the folder given as argv[1]: font shorthands with a
text (first byte 0) and the font store's fixture faces, DejaVu Sans among them when installed
(first byte 1)."""
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
VENV_PYTHON = os.path.join(ROOT, ".venv", "bin", "python")
# fontTools lives in the project's virtual environment: run there, once, when there is one.
if os.environ.get("QMD_RASTER_TEXT_SEEDS_IN_VENV") != "1" and os.path.exists(VENV_PYTHON):
    os.environ["QMD_RASTER_TEXT_SEEDS_IN_VENV"] = "1"
    os.execv(VENV_PYTHON, [VENV_PYTHON, os.path.abspath(__file__), *sys.argv[1:]])
sys.path.insert(0, os.path.join(ROOT, "tests", "python"))
import font_fixtures  # noqa: E402

SHORTHANDS = [
    "bold 12px Serif Test\nstraße",
    "italic 600 10.5px 'Serif Test', serif\nabc",
    "+700 12px X\n",
    "lighter 12px X\nx",
    "12px \"a, b\" , c\nǅ",
    "1e1px\u3000'\"q'\nﬁ",
]
out = sys.argv[1]
os.makedirs(out, exist_ok=True)
for i, text in enumerate(SHORTHANDS):
    with open(os.path.join(out, f"shorthand_{i}"), "wb") as f:
        f.write(b"\0" + text.encode("utf-8"))
faces = dict(font_fixtures.fixtures())
faces.pop("many_points.ttf")  # its outlines take seconds per run
if os.path.exists(font_fixtures.DEJAVU_SANS):
    with open(font_fixtures.DEJAVU_SANS, "rb") as f:
        faces["dejavu_sans.ttf"] = f.read()
for name, data in faces.items():
    with open(os.path.join(out, f"face_{name}"), "wb") as f:
        f.write(b"\1" + data)
