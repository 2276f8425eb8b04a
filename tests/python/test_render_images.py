"""Image primitives through register_image and render_png: pictures registered in the body, a
header or footer part and the footnotes appear where the display list places them (cropped,
turned and mirrored, translucent, or carried in a data URL), and every reference that names no
picture of its own part is left undrawn and counted in skipped_images."""
import base64
import io
import json

from PIL import Image

import _quillmere_docx as qd

WHITE = (255, 255, 255, 255)
RED = (255, 0, 0, 255)
BLUE = (0, 0, 255, 255)
GREEN = (0, 255, 0, 255)
MAGENTA = (255, 0, 255, 255)
YELLOW = (255, 255, 0, 255)
CYAN = (0, 255, 255, 255)


def png_of(width, height, bands):
    """PNG bytes of an image whose columns [x0, x1) hold one colour each."""
    image = Image.new("RGB", (width, height))
    for x0, x1, color in bands:
        image.paste(color[:3], (x0, 0, x1, height))
    out = io.BytesIO()
    image.save(out, "PNG")
    return out.getvalue()


RED_BLUE = png_of(40, 20, [(0, 20, RED), (20, 40, BLUE)])
GREEN_MAGENTA_GREEN = png_of(40, 10, [(0, 10, GREEN), (10, 30, MAGENTA), (30, 40, GREEN)])


def image(rel_id, x, y, w, h, **more):
    return {"kind": "image", "relId": rel_id, "x": x, "y": y, "w": w, "h": h, **more}


def rendered(document, primitives, header, footer, notes):
    page = {"pageIndex": 0, "width": 200, "height": 200, "primitives": primitives, "noteAreas": notes}
    page.update({key: region for key, region in (("header", header), ("footer", footer)) if region})
    listed = qd.DisplayList.from_json(json.dumps({"pages": [page]}))
    png = document.render_png(listed)
    return png, Image.open(io.BytesIO(png.bytes)).convert("RGBA")


def near(pixel, expected, tolerance=1):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, expected))


def test_pictures_of_every_scope_land_where_placed_and_unregistered_ones_are_counted(blank_document):
    document = blank_document
    document.register_image("rId1", RED_BLUE)
    document.register_image("rId2", GREEN_MAGENTA_GREEN)
    document.register_image("rIdH", png_of(8, 8, [(0, 8, YELLOW)]), scope="header_footer", part="rId7")
    document.register_image("rIdN", png_of(8, 8, [(0, 8, CYAN)]), scope="footnotes")
    green_url = "data:image/png;base64," + base64.b64encode(png_of(8, 8, [(0, 8, GREEN)])).decode()

    body = [
        image("rId1", 10, 10, 40, 20),
        # The middle half of the picture, stretched over the box and cut to it.
        image("rId2", 60, 10, 40, 20, crop={"top": 0, "right": 0.25, "bottom": 0, "left": 0.25}),
        # Mirrored first (blue on the left), then turned a quarter clockwise: blue on top.
        image("rId1", 120, 10, 40, 20, rotationDeg=90, flipH=True),
        image("rId1", 10, 60, 40, 20, opacity=0.5),
        image(green_url, 60, 60, 20, 20),
        image("rId404", 100, 60, 20, 20),          # registered nowhere
        image("rIdN", 130, 60, 20, 20),            # a footnote's picture, named from the body
        image("data:image/png,AAAA", 160, 60, 20, 20),  # not Base64
    ]
    header = {"rId": "rId7", "kind": "header", "y": 0, "height": 140,
              "primitives": [image("rIdH", 10, 100, 20, 20), image("rId1", 40, 100, 20, 20)]}
    # The footer is another part: the header's picture is not its own.
    footer = {"rId": "rId8", "kind": "footer", "y": 160, "height": 40,
              "primitives": [image("rIdH", 10, 170, 20, 20)]}
    notes = [{"kind": "footnote", "separatorPrimitives": [],
              "primitives": [image("rIdN", 80, 100, 20, 20), image("rIdH", 110, 100, 20, 20)]}]
    png, pixels = rendered(document, body, header, footer, notes)

    assert png.skipped_images == 6
    expected = {
        (15, 20): RED, (45, 20): BLUE,
        (66, 20): MAGENTA, (94, 20): MAGENTA, (57, 20): WHITE, (103, 20): WHITE,
        (140, 4): BLUE, (140, 36): RED, (125, 20): WHITE, (155, 20): WHITE,
        (70, 70): GREEN,
        (20, 110): YELLOW, (90, 110): CYAN,
    }
    for at, color in expected.items():
        assert pixels.getpixel(at) == color, at
    assert near(pixels.getpixel((15, 70)), (255, 128, 128, 255))
    assert near(pixels.getpixel((45, 70)), (128, 128, 255, 255))
    # Nothing of a skipped picture is painted, nor anything a pixel or more outside the placed
    # boxes (the pixel at a box's edge may take its neighbour's colour from the resampling).
    boxes = [(10, 10, 50, 30), (60, 10, 100, 30), (130, 0, 150, 40), (10, 60, 50, 80), (60, 60, 80, 80),
             (10, 100, 30, 120), (80, 100, 100, 120)]
    for y in range(200):
        for x in range(200):
            if not any(x0 - 1 <= x < x1 + 1 and y0 - 1 <= y < y1 + 1 for x0, y0, x1, y1 in boxes):
                assert pixels.getpixel((x, y)) == WHITE, (x, y)


def test_second_render_of_the_page_gives_the_same_bytes_and_count(blank_document):
    blank_document.register_image("rId1", RED_BLUE)
    primitives = [image("rId1", 5, 5, 30, 15, rotationDeg=30), image("rId2", 0, 0, 5, 5)]
    first, _ = rendered(blank_document, primitives, None, None, [])
    again, _ = rendered(blank_document, primitives, None, None, [])
    assert (first.bytes, first.skipped_images) == (again.bytes, again.skipped_images)
    assert first.skipped_images == 1
