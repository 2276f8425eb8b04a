"""The road `make demo` shows, run as a user runs it: examples/demo.py in a fresh process writes
one PNG a page, with ink where the layout put the heading, the table and the picture, and the
same bytes on a second run."""
import io
import os
import pathlib
import struct
import subprocess
import sys

import pytest
from PIL import Image

import _quillmere_docx as qd
from conftest import MINIMAL_DOCUMENT, package

EXAMPLES = pathlib.Path(__file__).resolve().parents[2] / "examples"
sys.path.insert(0, str(EXAMPLES))
import demo  # noqa: E402  (the script's own functions give the boxes it laid out)


def run_demo(*args, hash_seed="0"):
    env = dict(os.environ, PYTHONHASHSEED=hash_seed)
    done = subprocess.run([sys.executable, str(EXAMPLES / "demo.py"), *map(str, args)], env=env,
                          capture_output=True, text=True, timeout=300)
    assert done.returncode == 0, done.stderr
    return done.stdout


def png_size(data):
    assert data[:8] == b"\x89PNG\r\n\x1a\n" and data[12:16] == b"IHDR"
    return struct.unpack(">II", data[16:24])


def sample_layout():
    package_bytes = demo.sample_docx()
    doc = qd.Document.open(package_bytes)
    return doc.layout(demo.layout_envelope(doc, demo.document_pictures(doc, package_bytes))).to_dict()


def sample_boxes():
    """Page index and (x, y, w, h) of the "Figures" heading, the table and the picture, from the
    layout the demo makes of its sample."""
    boxes = {}
    for index, page in enumerate(sample_layout()["pages"]):
        for fragment in page["fragments"]:
            text = "".join(s["text"] for line in fragment.get("resolvedLines", []) for s in line["segments"])
            name = "heading" if text == "Figures" else fragment["kind"]
            if name in ("heading", "table", "image"):
                boxes[name] = (index, (fragment["x"], fragment["y"], fragment["width"], fragment["height"]))
    assert set(boxes) == {"heading", "table", "image"}
    return boxes


def pixels_in(image, box):
    """The RGB pixels of an RGB image inside a box, as tuples."""
    x, y, w, h = (round(v) for v in box)
    data = image.crop((x, y, x + w, y + h)).tobytes()
    return [tuple(data[i:i + 3]) for i in range(0, len(data), 3)]


@pytest.fixture(scope="module")
def sample_pages(tmp_path_factory):
    out = tmp_path_factory.mktemp("pages")
    stdout = run_demo("--out", out)
    files = sorted(out.glob("sample-report-page*.png"))
    assert files and len(files) == stdout.count(" primitives, PNG ")
    assert "stand-in measure" in stdout
    return {f.name: f.read_bytes() for f in files}


def test_every_page_is_a_png_of_its_page_size(sample_pages):
    # Letter portrait, then the landscape section of the appendix.
    sizes = [(page["size"]["w"], page["size"]["h"]) for page in sample_layout()["pages"]]
    assert sizes == [(816, 1056), (816, 1056), (1056, 816)]
    assert [png_size(sample_pages[f"sample-report-page{n}.png"]) for n in (1, 2, 3)] == sizes
    assert len(sample_pages) == 3


@pytest.mark.parametrize("name", ["heading", "image", "table"])
def test_ink_inside_the_laid_out_boxes(sample_pages, name):
    index, box = sample_boxes()[name]
    image = Image.open(io.BytesIO(sample_pages[f"sample-report-page{index + 1}.png"])).convert("RGB")
    pixels = pixels_in(image, box)
    assert sum(max(p) < 224 for p in pixels) > 20
    if name == "image":  # the picture is the one the package holds, not a placeholder
        assert (31, 78, 121) in pixels


def test_a_second_run_writes_the_same_bytes(sample_pages, tmp_path):
    run_demo("--out", tmp_path, hash_seed="12345")
    assert {f.name: f.read_bytes() for f in tmp_path.glob("*.png")} == sample_pages


def test_a_document_without_pictures_renders_beside_itself(tmp_path):
    body = MINIMAL_DOCUMENT.replace(
        b"<w:body/>", b"<w:body><w:p><w:r><w:t>Only words here.</w:t></w:r></w:p></w:body>")
    path = tmp_path / "plain.docx"
    path.write_bytes(package([("word/document.xml", body)]))
    stdout = run_demo(path)
    assert "skipped_images 0" in stdout
    assert png_size((tmp_path / "plain-page1.png").read_bytes()) == (816, 1056)
