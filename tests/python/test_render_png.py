"""Document.render_png and Png: the caps and the page index, the layers of a page in their order,
the PNG file read by code that is not ours (chunks parsed and inflated here with every row's filter
checked against the filter rule, pngcheck, Pillow), and the same bytes from every process."""
import io
import json
import os
import shutil
import struct
import subprocess
import sys
import zlib

import pytest
from PIL import Image

import _quillmere_docx as qd

WHITE = (255, 255, 255, 255)


def page(width=816, height=1056, primitives=(), index=0, **extra):
    return {"pageIndex": index, "width": width, "height": height, "primitives": list(primitives), **extra}


def display_list(*pages):
    return qd.DisplayList.from_json(json.dumps({"pages": list(pages)}))


def rect(x, y, w, h, fill, **metadata):
    return {"kind": "rect", "x": x, "y": y, "w": w, "h": h, "fill": fill, **metadata}


def line(x1, y1, x2, y2, color, width=2, **more):
    return {"kind": "line", "x1": x1, "y1": y1, "x2": x2, "y2": y2, "strokeWidth": width, "color": color, **more}


def decoration(x, y, w, h, color, **more):
    return {"kind": "decoration", "deco": "underline", "x": x, "y": y, "w": w, "h": h, "color": color, **more}


def side(color, width=2):
    return {"width": width, "color": color, "style": "solid"}


def pixels(png):
    image = Image.open(io.BytesIO(png.bytes))
    assert image.mode == "RGBA"
    return image


def ihdr_size(data):
    return struct.unpack(">II", data[16:24])


def raised(call):
    with pytest.raises(Exception) as info:
        call()
    return info.value


SIDE_CAP = "requested render is {}x{}px, exceeds the 16384px per-side cap; lower the page dimensions"
PIXEL_CAP = "requested render is {}x{}px, exceeds the 16777216-pixel allocation cap; lower the page dimensions"


@pytest.mark.parametrize("width, height, expected", [
    (4096, 4096, (4096, 4096)),
    (16384, 1024, (16384, 1024)),
    (816.2, 1056, (817, 1056)),
    (16384, 1025, PIXEL_CAP.format(16384, 1025)),
    (4096, 4097, PIXEL_CAP.format(4096, 4097)),
    (16385, 1, SIDE_CAP.format(16385, 1)),
    (16384.0005, 10, SIDE_CAP.format(16385, 10)),
    (1e39, 10, SIDE_CAP.format(4294967295, 10)),
    (0, 10, "page width must be finite and positive"),
    (1e-50, 10, "page width must be finite and positive"),
    (10, -5, "page height must be finite and positive"),
    (-1e39, 10, "display-list number is outside the raster coordinate range"),
])
def test_page_sizes_and_caps(blank_document, width, height, expected):
    listed = display_list(page(width, height))
    if isinstance(expected, str):
        error = raised(lambda: blank_document.render_png(listed))
        assert (type(error), str(error)) == (qd.RenderError, expected)
    else:
        png = blank_document.render_png(listed)
        assert ihdr_size(png.bytes) == expected


def test_page_index_refusals(blank_document):
    three = display_list(page(10, 10), page(10, 10, index=1), page(10, 10, index=2))
    for given in (-1, 1.0, None, 2**64, "0"):
        error = raised(lambda: blank_document.render_png(three, given))
        assert (type(error), str(error)) == (IndexError, f"page index {given} out of range")
        assert error.__notes__ == ["while processing 'page'"]
    for listed, index in ((three, 3), (display_list(), 0)):
        error = raised(lambda: blank_document.render_png(listed, page=index))
        assert (type(error), str(error)) == (qd.RenderError, f"page ordinal {index} is out of range")
    error = raised(lambda: blank_document.render_png(qd.Layout))
    assert type(error) is TypeError and error.__notes__ == ["while processing 'display_list'"]
    assert blank_document.render_png(three, True).bytes == blank_document.render_png(three, 1).bytes


def test_a_failure_raises_render_error_and_leaves_the_document_usable(blank_document):
    bad = display_list(page(10, 10, [rect(0, 0, 5, 5, "#000", fillPaint={"kind": "solid"})]))
    error = raised(lambda: blank_document.render_png(bad))
    assert (type(error), str(error)) == (qd.RenderError, "shape visual fields are attached to a non-shape primitive")
    assert len(blank_document.render_png(display_list(page(10, 10)))) > 0


def test_empty_page_is_opaque_white_and_png_members(blank_document, tmp_path):
    png = blank_document.render_png(display_list(page(31, 17)), 0)
    image = pixels(png)
    assert image.size == (31, 17)
    assert image.tobytes() == b"\xff" * (31 * 17 * 4)
    assert len(png) == len(png.bytes)
    assert repr(png) == f"Png(bytes={len(png.bytes)}, skipped_images=0)"
    assert png.skipped_images == 0
    target = tmp_path / "page.png"
    target.write_bytes(b"x" * 100_000)
    assert png.write(target) is None
    assert target.read_bytes() == png.bytes
    with pytest.raises(OSError) as info:
        png.write(tmp_path / "missing" / "page.png")
    assert info.value.errno is not None
    error = raised(lambda: png.write(b"page.png"))
    assert error.__notes__ == ["while processing 'path'"]


def test_unregistered_image_is_counted_and_a_failing_kind_ends_the_page(blank_document):
    image = {"kind": "image", "relId": "rId404", "x": 0, "y": 0, "w": 10, "h": 10}
    png = blank_document.render_png(display_list(page(10, 10, [image, image])))
    assert png.skipped_images == 2
    assert pixels(png).tobytes() == b"\xff" * (10 * 10 * 4)
    empty_shape = {"kind": "shape", "x": 0, "y": 0, "w": 10, "h": 10, "geometryPath": [], "fill": "#000"}
    error = raised(lambda: blank_document.render_png(display_list(page(10, 10, [image, empty_shape]))))
    assert (type(error), str(error)) == (qd.RenderError, "shape path has no drawable commands")


def test_same_page_gives_the_same_bytes_before_and_after_other_pages(blank_document):
    listed = display_list(page(64, 48, [rect(3.5, 2.25, 40, 30, "rgba(10, 200, 30, 0.6)"),
                                        line(0, 0, 64, 48, "#123456", 3, dash=[4, 2])]),
                          page(64, 48, [rect(0, 0, 64, 48, "#000")], index=1))
    first = blank_document.render_png(listed, 0).bytes
    other = blank_document.render_png(listed, 1).bytes
    assert other != first
    assert blank_document.render_png(listed, 0).bytes == first


# ---- The PNG file, read by code that is not ours ----

def chunks(data):
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, found = 8, []
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        (crc,) = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        assert crc == zlib.crc32(kind + body)
        found.append((kind, body))
        at += 12 + length
    return found


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def filtered(kind, row, prior):
    out = bytearray(len(row))
    for i, x in enumerate(row):
        left = row[i - 4] if i >= 4 else 0
        up_left = prior[i - 4] if i >= 4 else 0
        predicted = {1: left, 2: prior[i], 3: (left + prior[i]) // 2, 4: paeth(left, prior[i], up_left)}[kind]
        out[i] = (x - predicted) & 0xFF
    return out


def unfiltered(kind, data, prior):
    row = bytearray(len(data))
    for i, x in enumerate(data):
        left = row[i - 4] if i >= 4 else 0
        up_left = prior[i - 4] if i >= 4 else 0
        predicted = {0: 0, 1: left, 2: prior[i], 3: (left + prior[i]) // 2, 4: paeth(left, prior[i], up_left)}[kind]
        row[i] = (x + predicted) & 0xFF
    return row


def expected_filter(row, prior):
    best, best_score = None, None
    for kind in (2, 1, 3, 4):
        score = sum(b if b < 128 else 256 - b for b in filtered(kind, row, prior))
        if best_score is None or score <= best_score:
            best, best_score = kind, score
        if score == 0:
            break
    return best


def test_png_chunks_filters_and_outside_readers(blank_document, tmp_path):
    primitives = [rect(5, 5, 70, 20, "#ff8000"), rect(20.5, 10.25, 40, 40, "rgba(0, 0, 255, 0.4)"),
                  line(0, 59, 80, 0, "#000", 1.5), decoration(4, 52, 60, 2, "#008000", dotted=True)]
    png = blank_document.render_png(display_list(page(80, 60, primitives, background="#f0f0f0")))
    found = chunks(png.bytes)
    assert [kind for kind, _ in found[:1]] == [b"IHDR"] and found[-1] == (b"IEND", b"")
    assert {kind for kind, _ in found[1:-1]} == {b"IDAT"}
    assert found[0][1] == struct.pack(">IIBBBBB", 80, 60, 8, 6, 0, 0, 0)
    raw = zlib.decompress(b"".join(body for _, body in found[1:-1]))
    stride = 80 * 4
    assert len(raw) == 60 * (stride + 1)
    prior, rows, kinds = bytearray(stride), [], set()
    for y in range(60):
        kind, data = raw[y * (stride + 1)], raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)]
        row = unfiltered(kind, data, prior)
        assert kind == expected_filter(row, prior), f"row {y}"
        kinds.add(kind)
        rows.append(row)
        prior = row
    assert len(kinds) > 1
    image = pixels(png)
    assert b"".join(rows) == image.tobytes()
    assert image.getpixel((10, 15)) == (255, 128, 0, 255)
    assert image.getpixel((2, 2)) == (240, 240, 240, 255)
    if shutil.which("pngcheck") is None:
        pytest.skip("pngcheck is not installed (scripts/bootstrap installs it)")
    target = tmp_path / "page.png"
    png.write(target)
    checked = subprocess.run(["pngcheck", "-v", str(target)], capture_output=True, text=True)
    assert checked.returncode == 0, checked.stdout + checked.stderr


CHILD = """
import sys, _quillmere_docx as qd
from conftest import package, MINIMAL_DOCUMENT
document = qd.Document.open(package([("word/document.xml", MINIMAL_DOCUMENT)]))
listed = qd.DisplayList.from_json(sys.stdin.read())
sys.stdout.buffer.write(document.render_png(listed, 1).bytes)
"""


def test_bytes_are_the_same_in_fresh_processes_whatever_their_environment():
    text = json.dumps({"pages": two_pages()})
    outputs = []
    for seed, locale in (("1", "C"), ("4242", "C.UTF-8")):
        env = dict(os.environ, PYTHONHASHSEED=seed, LC_ALL=locale, LANG=locale)
        done = subprocess.run([sys.executable, "-c", CHILD], input=text.encode(), capture_output=True, env=env,
                              cwd=os.path.dirname(__file__), check=True)
        outputs.append(done.stdout)
    assert outputs[0] == outputs[1]
    assert ihdr_size(outputs[0]) == (816, 1056)


# ---- A whole page through every layer ----

def two_pages():
    header = {"rId": "rId7", "kind": "header", "y": 0, "height": 96,
              "primitives": [rect(96, 20, 624, 30, "#cccccc"), rect(250, 905, 100, 30, "#0000ff")]}
    footer = {"rId": "rId8", "kind": "footer", "y": 960, "height": 96,
              "primitives": [rect(96, 1000, 624, 30, "#999999"), rect(300, 915, 100, 30, "#ff8000")]}
    notes = [{"kind": "footnote", "separatorPrimitives": [line(96, 900, 300, 900, "#000000", 1, role="separator")],
              "primitives": [rect(96, 910, 300, 20, "#ffcc00")]}]
    borders = [{"x": 48, "y": 48, "w": 720, "h": 960, "zOrder": "back",
                "top": side("#808080"), "left": side("#808080"), "right": side("#808080"), "bottom": side("#808080")},
               {"x": 40, "y": 40, "w": 736, "h": 976, "top": side("#000080")}]
    body = [
        rect(40, 200, 100, 50, "#ff00ff"),
        rect(160, 120, 200, 100, "#ff0000"),
        rect(380, 120, 20, 60, "rgba(0, 0, 255, 0.5)"),
        line(408, 96, 408, 960, "#00aa00", 2, role="separator"),
        decoration(96, 300, 200, 2, "#000000"),
        decoration(96, 320, 200, 10, "#000000", style="double"),
        decoration(96, 350, 200, 2, "#aa0000", dotted=True),
        rect(96, 400, 300, 100, "#00ff00", clipGroup={"id": "cell", "clip": {"x": 96, "y": 400, "w": 100, "h": 50}}),
        rect(200, 400, 20, 20, "#00ff00", clipGroup={"id": "cell", "clip": {"x": 96, "y": 400, "w": 100, "h": 50}}),
    ]
    second = [rect(500, 500, 100, 100, "#336699"),
              line(408, 96, 408, 960, "#00aa00", 2, role="separator")]
    return [page(816, 1056, body, background="#ffffff", pageBorders=borders, header=header, footer=footer,
                 noteAreas=notes),
            page(816, 1056, second, index=1, background="rgb(255, 255, 255)")]


def test_two_pages_through_every_layer(blank_document):
    listed = display_list(*two_pages())
    first = pixels(blank_document.render_png(listed, 0))
    second = pixels(blank_document.render_png(listed, 1))
    assert first.size == second.size == (816, 1056)
    expected = {
        (200, 150): (255, 0, 0, 255),          # body rectangles
        (390, 150): (127, 127, 255, 255),      # translucent, over white
        (407, 600): (0, 170, 0, 255),          # the separator line, both of its pixels
        (408, 600): (0, 170, 0, 255),
        (150, 300): (0, 0, 0, 255),            # a plain band
        (150, 301): (0, 0, 0, 255),
        (150, 320): (0, 0, 0, 255),            # a double line: two lines, a gap between
        (150, 325): WHITE,
        (150, 330): (0, 0, 0, 255),
        (96, 351): (170, 0, 0, 255),           # dotted [2, 4]: on, then off
        (99, 351): WHITE,
        (150, 420): (0, 255, 0, 255),          # inside the clip
        (250, 420): WHITE,                     # outside it
        (150, 460): WHITE,
        (48, 220): (255, 0, 255, 255),         # the body covers the back border
        (48, 600): (128, 128, 128, 255),       # the back border elsewhere
        (200, 30): (204, 204, 204, 255),       # header
        (200, 48): (204, 204, 204, 255),       # the header covers the back border
        (200, 40): (0, 0, 128, 255),           # the front border (no zOrder) covers the header
        (150, 920): (255, 204, 0, 255),        # the note area's rectangle
        (270, 920): (0, 0, 255, 255),          # the header after the note area
        (320, 920): (255, 128, 0, 255),        # the footer after the header
        (200, 1010): (153, 153, 153, 255),     # footer
        (20, 500): WHITE,                      # margins
        (795, 500): WHITE,
        (420, 1040): WHITE,
    }
    for point, colour in expected.items():
        assert first.getpixel(point) == colour, point
    assert first.getpixel((150, 900))[0] < 200  # the note separator, half a pixel on each of two rows
    assert second.getpixel((550, 550)) == (51, 102, 153, 255)
    assert second.getpixel((408, 600)) == (0, 170, 0, 255)
    assert second.getpixel((200, 150)) == WHITE


def test_renders_on_threads_follow_each_other_and_agree(blank_document):
    from concurrent.futures import ThreadPoolExecutor
    listed = display_list(*two_pages())
    expected = [blank_document.render_png(listed, n).bytes for n in (0, 1)]
    with ThreadPoolExecutor(4) as pool:
        got = list(pool.map(lambda n: blank_document.render_png(listed, n % 2).bytes, range(8)))
    assert got == [expected[n % 2] for n in range(8)]
