#!/usr/bin/env python3
"""Small pictures in every format the rasteriser decodes, written with Pillow (or by hand, in the
BMP and PNG forms Pillow does not write), each beside Pillow's own decoding of it: the C++ image
tests draw ours and compare. Nothing binary is committed: run as a script, it writes into the
folder given as its last argument, for each fixture NAME.img (the file), NAME.rgba (width and height
as 32-bit little-endian numbers, then Pillow's straight RGBA rows) and a line of index.txt:
"NAME TOLERANCE", the largest difference per premultiplied channel allowed. With --images only the
files are written (the image fuzz target's seeds)."""
import io
import os
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
W, H = 37, 23  # odd sizes: rows that need padding, interlace passes of uneven length


def use_project_python():
    """Runs this script again under the project's virtual environment, once, when it has one."""
    venv_python = os.path.join(ROOT, ".venv", "bin", "python")
    if os.environ.get("QMD_IMAGE_FIXTURES_IN_VENV") != "1" and os.path.exists(venv_python):
        os.environ["QMD_IMAGE_FIXTURES_IN_VENV"] = "1"
        os.execv(venv_python, [venv_python, os.path.abspath(__file__), *sys.argv[1:]])


def rgba_pixel(x, y):
    """A picture with gradients, hard edges and every level of alpha."""
    return ((x * 7 + y * 3) % 256, (x * 13) % 256, (y * 11 + 40) % 256, (x * 5 + y * 9 + 3) % 256)


def rgba_image():
    from PIL import Image

    im = Image.new("RGBA", (W, H))
    im.putdata([rgba_pixel(x, y) for y in range(H) for x in range(W)])
    return im


def photo_image(w=W * 2, h=H * 2):
    """Smooth enough that JPEG keeps it close, so the comparison tests the decoder's own rounding."""
    from PIL import Image

    im = Image.new("RGB", (w, h))
    im.putdata([((x * 4) % 256, (y * 5) % 256, ((x + y) * 3) % 256) for y in range(h) for x in range(w)])
    return im


def palette_image(colors=16, transparent=None):
    from PIL import Image

    im = Image.new("P", (W, H))
    im.putpalette([v for i in range(colors) for v in ((i * 37) % 256, (i * 91) % 256, (i * 53) % 256)])
    im.putdata([(x // 3 + y) % colors for y in range(H) for x in range(W)])
    if transparent is not None:
        im.info["transparency"] = transparent
    return im


def saved(im, fmt, **options):
    buf = io.BytesIO()
    im.save(buf, fmt, **options)
    return buf.getvalue()


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png_16bit_rgba():
    """Pillow writes no 16-bit colour PNG; this one holds samples whose low bytes differ from the high."""
    rows = b""
    for y in range(H):
        rows += b"\0" + b"".join(
            struct.pack(">4H", *(c * 256 + (x * 31 + y) % 256 for c in rgba_pixel(x, y))) for x in range(W)
        )
    ihdr = struct.pack(">IIBBBBB", W, H, 16, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + png_chunk(b"IDAT", zlib.compress(rows)) + png_chunk(b"IEND", b"")


def bmp(bits, rows_bytes, width, height, palette=b"", compression=0, header=40, masks=b""):
    """A BMP of the given header size (40 or 124) around already laid-out pixel data."""
    info = struct.pack("<IiiHHIIiiII", header, width, height, 1, bits, compression, len(rows_bytes), 2835, 2835,
                       len(palette) // 4, 0)
    if header == 124:
        info += masks.ljust(16, b"\0") + b"BGRs" + b"\0" * 36 + b"\0" * 12 + struct.pack("<I", 4) + b"\0" * 12
        masks = b""
    offset = 14 + len(info) + len(masks) + len(palette)
    return b"BM" + struct.pack("<IHHI", offset + len(rows_bytes), 0, 0, offset) + info + masks + palette + rows_bytes


def bmp_palette(colors):
    return b"".join(bytes(((i * 53) % 256, (i * 91) % 256, (i * 37) % 256, 0)) for i in range(colors))


def padded(row):
    return row + b"\0" * (-len(row) % 4)


def bmp_4bit():
    rows = []
    for y in range(H):
        idx = [(x // 2 + y) % 16 for x in range(W)] + [0]
        rows.append(padded(bytes(idx[i] << 4 | idx[i + 1] for i in range(0, W, 2))))
    return bmp(4, b"".join(reversed(rows)), W, H, bmp_palette(16))


def bmp_rle8():
    """Encoded runs, absolute runs (odd and even lengths), an end of line and the end of the bitmap."""
    data = b""
    for y in range(H):
        if y % 2:
            data += bytes((W, y % 7))
        else:
            pixels = bytes((x + y) % 7 for x in range(W))
            first = pixels[:5]
            data += bytes((0, len(first))) + first + b"\0"  # 5 bytes, padded to a word
            rest = pixels[5:]
            data += bytes((0, len(rest))) + rest  # 32 bytes, already even
        data += b"\0\0"
    data += b"\0\1"
    return bmp(8, data, W, H, bmp_palette(7), compression=1)


def bmp_top_down():
    rows = b"".join(padded(bytes(c for x in range(W) for c in reversed(rgba_pixel(x, y)[:3]))) for y in range(H))
    return bmp(24, rows, W, -H)


def bmp_v5_alpha():
    rows = b"".join(bytes(c for x in range(W) for c in (lambda p: (p[2], p[1], p[0], p[3]))(rgba_pixel(x, y)))
                    for y in reversed(range(H)))
    masks = struct.pack("<4I", 0xFF0000, 0xFF00, 0xFF, 0xFF000000)
    return bmp(32, rows, W, H, compression=3, header=124, masks=masks)


def fixtures():
    """(name, bytes, tolerance)."""
    from PIL import Image

    rgba = rgba_image()
    photo = photo_image()
    frames = [rgba, rgba.transpose(Image.Transpose.FLIP_LEFT_RIGHT)]
    gif_frames = [palette_image(), palette_image().transpose(Image.Transpose.FLIP_TOP_BOTTOM)]
    yield "png_rgba8", saved(rgba, "PNG"), 0
    yield "png_rgba16", png_16bit_rgba(), 0
    yield "png_palette_trns", saved(palette_image(transparent=bytes(range(0, 256, 16))), "PNG"), 0
    yield "png_grey_alpha", saved(rgba.convert("LA"), "PNG"), 0
    yield "png_interlaced", png_interlaced(rgba), 0
    yield "jpeg_baseline", saved(photo, "JPEG", quality=90), 1
    yield "jpeg_progressive", saved(photo, "JPEG", quality=90, progressive=True), 1
    yield "jpeg_cmyk", saved(photo.convert("CMYK"), "JPEG", quality=90), 1
    yield "jpeg_grey", saved(photo.convert("L"), "JPEG", quality=90), 1
    yield "webp_lossy", saved(photo, "WEBP", quality=80), 1
    yield "webp_lossless", saved(rgba, "WEBP", lossless=True), 0
    yield "webp_animated", saved(frames[0], "WEBP", lossless=True, save_all=True, append_images=frames[1:], duration=100), 0
    yield "tiff_rgb", saved(rgba.convert("RGB"), "TIFF", compression="tiff_lzw"), 0
    yield "tiff_rgba", saved(rgba, "TIFF", compression="tiff_deflate"), 1
    yield "gif_interlaced", saved(palette_image(), "GIF", interlace=True), 0
    yield "gif_transparent", saved(palette_image(transparent=3), "GIF", interlace=False, transparency=3), 0
    yield "gif_animated", saved(gif_frames[0], "GIF", save_all=True, append_images=gif_frames[1:], duration=100), 0
    yield "bmp_1bit", saved(rgba.convert("1"), "BMP"), 0
    yield "bmp_4bit", bmp_4bit(), 0
    yield "bmp_8bit", saved(palette_image(), "BMP"), 0
    yield "bmp_24bit", saved(rgba.convert("RGB"), "BMP"), 0
    yield "bmp_32bit", saved(rgba, "BMP"), 0
    yield "bmp_rle8", bmp_rle8(), 0
    yield "bmp_top_down", bmp_top_down(), 0
    yield "bmp_v5_alpha", bmp_v5_alpha(), 0


def png_interlaced(im):
    """Adam7, which Pillow does not write: each pass's rows filtered with None."""
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
    px = im.load()
    data = b""
    for x0, y0, dx, dy in passes:
        for y in range(y0, H, dy):
            xs = range(x0, W, dx)
            if len(xs):
                data += b"\0" + b"".join(bytes(px[x, y]) for x in xs)
    ihdr = struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 1)
    return b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + png_chunk(b"IDAT", zlib.compress(data)) + png_chunk(b"IEND", b"")


def pillow_rgba(data):
    from PIL import Image

    with Image.open(io.BytesIO(data)) as im:
        im.seek(0)
        im.load()
        rgba = im.convert("RGBA")
    return struct.pack("<II", *rgba.size) + rgba.tobytes()


def main():
    use_project_python()
    out = sys.argv[-1]
    os.makedirs(out, exist_ok=True)
    lines = []
    images_only = "--images" in sys.argv[1:-1]
    for name, data, tolerance in fixtures():
        with open(os.path.join(out, name + ".img"), "wb") as f:
            f.write(data)
        if images_only:
            continue
        with open(os.path.join(out, name + ".rgba"), "wb") as f:
            f.write(pillow_rgba(data))
        lines.append(f"{name} {tolerance}\n")
    if not images_only:
        with open(os.path.join(out, "index.txt"), "w") as f:
            f.writelines(lines)


if __name__ == "__main__":
    main()
