"""Layout envelopes as a measuring caller writes them, for the tests that lay blocks out through
Document.layout and read the display list back: measured paragraphs and charts, the pages and
fragments of a layout, and a rendered page as pixels."""
import io

from PIL import Image, ImageChops

DEJAVU = "/usr/share/fonts/truetype/dejavu/"
DEJAVU_SANS = DEJAVU + "DejaVuSans.ttf"
DEFAULT_FAMILY = "Calibri"  # the family a run without one is painted in
LINE = {"headRun": 0, "headChar": 0, "tailRun": 0, "tailChar": 1, "width": 5, "ascent": 8, "descent": 2,
        "lineHeight": 20}


def paragraph(block_id, lines=1, runs=None, line=LINE, **members):
    """A paragraph entry of `lines` copies of one measured line (or the given list of lines)."""
    block = {"kind": "paragraph", "id": block_id, "runs": runs or [{"kind": "text", "text": "a"}], **members}
    rows = line if isinstance(line, list) else [line] * lines
    return {"block": block, "measure": {"kind": "paragraph", "lines": rows,
                                        "totalHeight": sum(r["lineHeight"] for r in rows)}}


def chart(block_id, chart_record, width=480, height=300, **members):
    """A chart entry: the chart record as the document model writes it, in a box of its own."""
    block = {"kind": "chart", "id": block_id, "chart": chart_record, "width": width, "height": height,
             **members}
    return {"block": block, "measure": {"kind": "chart", "width": width, "height": height}}


def envelope(*entries, **options):
    out = {"measured": list(entries)}
    if options:
        out["options"] = options
    return out


def pages_of(layout):
    """The display list's pages, as dicts."""
    return layout.display_list.to_dict()["pages"]


def fragments_of(layout, page=0):
    """The fragments pagination placed on a page, in its order."""
    return layout.to_dict()["pages"][page]["fragments"]


def of_kind(primitives, kind):
    return [p for p in primitives if p["kind"] == kind]


def register_default_family(document, bold=False):
    """DejaVu Sans stands in for the family unstyled runs are painted in, and its bold face for
    the bold ones when asked."""
    with open(DEJAVU_SANS, "rb") as face:
        document.register_font(DEFAULT_FAMILY, face.read())
    if bold:
        with open(DEJAVU + "DejaVuSans-Bold.ttf", "rb") as face:
            document.register_font(DEFAULT_FAMILY, face.read(), bold=True)


def rendered(document, display_list, page=0):
    """The page as RGB pixels."""
    return Image.open(io.BytesIO(document.render_png(display_list, page).bytes)).convert("RGB")


def inked(pixel):
    return max(pixel[:3]) < 224


def ink_box(image, box=None):
    """The bounding box (left, top, right, bottom) of the pixels that are not white inside `box`
    (the whole image when absent), or None when all are."""
    left, top, right, bottom = box or (0, 0, image.width, image.height)
    found = ImageChops.invert(image.crop((left, top, right, bottom))).getbbox()
    if found is None:
        return None
    return (found[0] + left, found[1] + top, found[2] + left, found[3] + top)
