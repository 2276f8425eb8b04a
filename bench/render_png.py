#!/usr/bin/env python3
"""Document.render_png of an 816 x 1056 page of 2,000 rectangles, lines and decorations, in ms,
beside Pillow's ImageDraw drawing the same shapes and saving a PNG at compression level 1 (ratio
above 1: we are faster); the PNG encoder alone in MB/s of pixels beside Pillow saving the same
pixels at level 1; then, from the C++ benchmark bench_render_page (painting without encoding):
100,000 small clipped primitives on pages of 1024², 2048² and 4096² px, whose time per primitive
should not depend on the page's size, and 1,000, 2,000 and 4,000 primitives on one page, whose
time per primitive should stay flat. The C++ rows need the release tree's benchmarks
(QMD_BENCH_DIR, default build/release/bench)."""
import io
import json
import os
import random
import subprocess
import sys
import tempfile
from pathlib import Path

import _quillmere_docx as qd
from _timing import EMPTY_DOCUMENT_XML, best

try:
    from PIL import Image, ImageDraw
except ImportError:  # pragma: no cover - Pillow is a test requirement
    Image = None

WIDTH, HEIGHT = 816, 1056



def shapes(count, seed=11):
    """(kind, x, y, w, h, colour) of rectangles, horizontal lines and decoration bands."""
    rng = random.Random(seed)
    colours = ["#3366cc", "#000000", "#cc0000", "#2e7d32", "#ff9900"]
    out = []
    for i in range(count):
        kind = ("rect", "line", "decoration")[i % 3]
        out.append((kind, rng.randrange(760), rng.randrange(1000), 4 + rng.randrange(50), 2 + rng.randrange(20),
                    rng.choice(colours)))
    return out


def display_list(items):
    primitives = []
    for kind, x, y, w, h, colour in items:
        if kind == "rect":
            primitives.append({"kind": "rect", "x": x, "y": y, "w": w, "h": h, "fill": colour})
        elif kind == "line":
            primitives.append({"kind": "line", "x1": x, "y1": y + 0.5, "x2": x + w, "y2": y + 0.5, "strokeWidth": 1,
                               "color": colour})
        else:
            primitives.append({"kind": "decoration", "deco": "underline", "x": x, "y": y, "w": w, "h": 1,
                               "color": colour})
    return qd.DisplayList.from_json(json.dumps({"pages": [
        {"pageIndex": 0, "width": WIDTH, "height": HEIGHT, "primitives": primitives}]}))


def pillow_page(items):
    image = Image.new("RGBA", (WIDTH, HEIGHT), (255, 255, 255, 255))
    draw = ImageDraw.Draw(image)
    for kind, x, y, w, h, colour in items:
        if kind == "rect":
            draw.rectangle([x, y, x + w - 1, y + h - 1], fill=colour)
        elif kind == "line":
            draw.line([(x, y), (x + w, y)], fill=colour, width=1)
        else:
            draw.rectangle([x, y, x + w - 1, y], fill=colour)
    out = io.BytesIO()
    image.save(out, "PNG", compress_level=1)
    return out.getvalue()


def bench_binary():
    folder = Path(os.environ.get("QMD_BENCH_DIR", Path(__file__).resolve().parent.parent / "build/release/bench"))
    exe = folder / "bench_render_page"
    return exe if exe.exists() else None


def rows(exe, *args):
    out = subprocess.run([str(exe), *args], check=True, capture_output=True, text=True).stdout
    return [dict(zip(line.split()[0::2], line.split()[1::2])) for line in out.splitlines()]


def main():
    if Image is None:
        print("render_png: Pillow is not installed; no peer figures")
        return
    import zipfile
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as z:
        z.writestr("word/document.xml", EMPTY_DOCUMENT_XML)
    document = qd.Document.open(buffer.getvalue())
    items = shapes(2000)
    listed = display_list(items)
    ours = best(lambda: document.render_png(listed), 7)
    peer = best(lambda: pillow_page(items), 7)
    print(f"render_png: an {WIDTH} x {HEIGHT} page of 2,000 rectangles, lines and decorations, painted and encoded "
          "(ms, lower is better)")
    print(f"  ours {ours * 1e3:.2f}   Pillow ImageDraw + save(compress_level=1) {peer * 1e3:.2f}   "
          f"ratio {peer / ours:.2f}x")

    png = document.render_png(listed).bytes
    image = Image.open(io.BytesIO(png))
    image.load()
    raw = image.tobytes()
    mb = len(raw) / 1e6
    pillow_save = best(lambda: image.save(io.BytesIO(), "PNG", compress_level=1), 10)
    exe = bench_binary()
    if exe is None:
        print(f"  PNG encoder: Pillow save {mb / pillow_save:.1f} MB/s; bench_render_page not built, no figure of ours")
        return
    with tempfile.NamedTemporaryFile(suffix=".rgba", delete=False) as f:
        f.write(raw)
        path = f.name
    try:
        encoded = rows(exe, "encode", path, str(WIDTH), str(HEIGHT))[0]
    finally:
        os.unlink(path)
    ours_mb = float(encoded["encode_mb_per_s"])
    print(f"  PNG encoder on the same page's pixels ({mb:.1f} MB, MB/s): ours {ours_mb:.1f} ({encoded['png_bytes']} "
          f"bytes)   Pillow save(compress_level=1) {mb / pillow_save:.1f}   ratio {ours_mb * pillow_save / mb:.2f}x")

    clipped = rows(exe, "clipped")
    print("  100,000 small clipped primitives, painted without encoding (ns per primitive, the empty page's time off)")
    base = float(clipped[0]["ns_per_primitive"])
    for r in clipped:
        ns = float(r["ns_per_primitive"])
        print(f"    {r['clipped_side']:>5} x {r['clipped_side']:<5} {ns:>9.1f}   {ns / base:.2f}x the 1024 page")
    scaling = rows(exe, "scaling")
    print("  rectangles, lines and decorations on one page, painted without encoding (ns per primitive)")
    base = float(scaling[0]["ns_per_primitive"])
    for r in scaling:
        ns = float(r["ns_per_primitive"])
        print(f"    {int(r['primitives']):>6,} {ns:>9.1f}   {ns / base:.2f}x the 1,000 page")


if __name__ == "__main__":
    main()
