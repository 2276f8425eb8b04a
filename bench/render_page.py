#!/usr/bin/env python3
"""The whole road per page, from a .docx to PNG: the demo's content (a heading, a paragraph with
bold and italic runs, a numbered list, a table with a merged cell, a picture) repeated to 10, 20
and 40 of our pages, written as .docx with python-docx. Ours: each document opened, its layout
envelope derived by the demo's road with every character's advance read from DejaVu Sans by
fontTools (tables built before timing), then `layout`, `display_list` and `render_png` of every
page; the median of five runs in this process, pinned to one core, split into the layout call
(pagination, encoding and building the display list), the display list's copy and the rendering
(rasterising and PNG encoding together), and the whole process per document (open, envelope,
layout, every page rendered) with its peak. The split inside those calls comes from the C++
companion bench_render_split (QMD_BENCH_DIR, default build/release/bench) on the same envelope,
faces and pictures: reading the envelope, pagination, encoding the pages as the builder's input,
the layout's text, building, the list, rasterising and PNG encoding, the median of five runs,
with the PNG bytes per page. The five runs of the three lengths take turns, on the highest core
allowed. Beside it, LibreOffice headless converting the same files to PDF,
one document per invocation and the ten-document set in one: Debian's Writer writes no PNG from
a text document, so PDF is its nearest headless rendering. Targets: at most 20 ms a page for
ours, flat within 15 % from 10 to 40 pages, and 10x faster a page than LibreOffice's figure."""
import argparse
import io
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import docx
from docx.shared import Inches
from fontTools.ttLib import TTFont

import _fresh_process as fresh_process
import _quillmere_docx as qd

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "examples"))
import demo  # noqa: E402  (the road the benchmark times is the demo's)

PAGES = (10, 20, 40)
RUNS = 5


class FaceMeasure(demo.StandInMeasure):
    """The demo's measure with every character's advance taken from DejaVu Sans in the run's
    style (the regular face's advance for a character the face lacks)."""
    tables = None

    @classmethod
    def load(cls):
        cls.tables = {}
        for suffix, bold, italic in demo.FACES:
            font = TTFont(demo.DEJAVU.format(suffix))
            per_em, metrics, cmap = font["head"].unitsPerEm, font["hmtx"].metrics, font.getBestCmap()
            cls.tables[(bold, italic)] = {chr(c): metrics[g][0] / per_em for c, g in cmap.items()}

    def advance(self, char, size_px, run):
        table = self.tables[(bool(run.get("bold")), bool(run.get("italic")))]
        return size_px * table.get(char, self.tables[(False, False)].get(char, 0.5))


def unit(document, n):
    """One repetition of the demo's content."""
    document.add_heading(f"Section {n}", level=1)
    p = document.add_paragraph("The quarter closed with ")
    p.add_run("higher revenue").bold = True
    p.add_run(" and ")
    p.add_run("lower costs").italic = True
    p.add_run(" than planned, " * 12)
    for item in ("North grew", "South held", "East fell"):
        document.add_paragraph(item, style="List Number")
    table = document.add_table(rows=3, cols=3)
    for r, row in enumerate(table.rows):
        for c, cell in enumerate(row.cells):
            cell.text = f"r{r} c{c}"
    table.cell(2, 1).merge(table.cell(2, 2))
    document.add_picture(io.BytesIO(demo.sample_chart_png()), width=Inches(2.2))


def write_document(path, units):
    document = docx.Document()
    for n in range(units):
        unit(document, n)
    document.save(path)


def our_pages(path):
    package = path.read_bytes()
    doc = qd.Document.open(package)
    return doc.layout(demo.layout_envelope(doc, demo.document_pictures(doc, package), FaceMeasure())).pages


def document_of(folder, pages):
    """A document of about `pages` of our pages: the units per page found on a trial first."""
    trial = folder / "trial.docx"
    write_document(trial, 8)
    units = max(1, round(8 * pages / our_pages(trial)))
    path = folder / f"report-{pages}.docx"
    write_document(path, units)
    return path


def split_of(path, folder):
    """The C++ companion's seconds per step for the document's whole road, on the envelope,
    faces and pictures this benchmark uses; None when it is not built."""
    exe = Path(os.environ.get("QMD_BENCH_DIR", HERE.parent / "build/release/bench")) / "bench_render_split"
    if not exe.exists():
        return None
    package = path.read_bytes()
    doc = qd.Document.open(package)
    pictures = demo.document_pictures(doc, package)
    envelope = folder / f"{path.stem}-envelope.json"
    envelope.write_text(json.dumps(demo.layout_envelope(doc, pictures, FaceMeasure())))
    args = [str(exe), str(envelope), demo.DEFAULT_FAMILY, *(demo.DEJAVU.format(s) for s, _, _ in demo.FACES)]
    for n, (rel_id, data) in enumerate(pictures.items()):
        picture = folder / f"{path.stem}-picture{n}"
        picture.write_bytes(data)
        args += [rel_id, str(picture)]
    out = subprocess.run(args, check=True, capture_output=True, text=True).stdout.split()
    return {k: float(v) if k != "png_digest" else v for k, v in zip(out[::2], out[1::2])}


def timed_road(path):
    """One run of the road in this process: the phases' seconds and the page count."""
    times = {}
    start = time.perf_counter()
    package = path.read_bytes()
    doc = qd.Document.open(package)
    pictures = demo.document_pictures(doc, package)
    envelope = demo.layout_envelope(doc, pictures, FaceMeasure())
    times["open+envelope"] = time.perf_counter() - start
    demo.register_faces(doc)
    for rel_id, data in pictures.items():
        doc.register_image(rel_id, data)
    start = time.perf_counter()
    layout = doc.layout(envelope)
    times["layout"] = time.perf_counter() - start
    start = time.perf_counter()
    listed = layout.display_list
    times["display_list"] = time.perf_counter() - start
    start = time.perf_counter()
    for page in range(len(listed)):
        doc.render_png(listed, page)
    times["render_png"] = time.perf_counter() - start
    return times, len(listed)


WHOLE = r"""
import sys, time
sys.path.insert(0, sys.argv[2])
sys.path.insert(0, sys.argv[3])
import render_page
render_page.FaceMeasure.load()
start = time.perf_counter()
times, pages = render_page.timed_road(render_page.Path(sys.argv[1]))
print({"seconds": time.perf_counter() - start, "pages": pages, "peak_kib": peak_kib()})
"""


def soffice_seconds(soffice, files, folder):
    """The wall time of one LibreOffice invocation converting `files` to PDF, and the pages of
    the PDFs it wrote."""
    out = folder / "pdf"
    out.mkdir(exist_ok=True)
    profile = f"-env:UserInstallation=file://{folder / 'profile'}"
    command = [soffice, profile, "--headless", "--convert-to", "pdf", "--outdir", str(out), *map(str, files)]
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=900)
    seconds = time.perf_counter() - start
    pages = sum(len(re.findall(rb"/Type\s*/Page[^s]", (out / (f.stem + ".pdf")).read_bytes())) for f in files)
    return seconds, pages


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--no-peers", action="store_true", help="our figures alone")
    args = ap.parse_args()
    # The highest core allowed: the lowest is where the system's own work mostly lands.
    core = max(os.sched_getaffinity(0))
    os.sched_setaffinity(0, {core})  # one core, for ours and the peer alike (children inherit it)
    FaceMeasure.load()
    soffice = None if args.no_peers else shutil.which("soffice")
    print(f"render_page: the road from .docx to PNG per page, one core (cpu {core}), median of {RUNS} runs")
    with tempfile.TemporaryDirectory() as tmp:
        folder = Path(tmp)
        per_page, wholes = {}, {}
        paths = {pages: document_of(folder, pages) for pages in PAGES}
        # The runs of the three lengths take turns, so that a spell of a busy machine weighs on
        # each length alike instead of on whichever was being timed.
        rounds = {pages: [] for pages in PAGES}
        for _ in range(RUNS):
            for pages in PAGES:
                rounds[pages].append(timed_road(paths[pages]))
        for pages in PAGES:
            path, runs = paths[pages], rounds[pages]
            count = runs[0][1]
            phases = {k: statistics.median(r[0][k] for r in runs) for k in runs[0][0]}
            road = phases["layout"] + phases["display_list"] + phases["render_png"]
            per_page[pages] = road / count
            whole = fresh_process.best_of(3, WHOLE, path, HERE, HERE.parent / "examples")
            split = ", ".join(f"{k} {v / count * 1e3:.2f}" for k, v in phases.items())
            wholes[pages] = whole["process_seconds"]
            print(f"  ours {count} pages: {road / count * 1e3:.2f} ms/page for layout + display_list + "
                  f"render_png (target <= 20); per page {split} ms; whole process "
                  f"{whole['process_seconds']:.2f} s (open to the last page {whole['seconds']:.2f} s, "
                  f"{whole['seconds'] / count * 1e3:.1f} ms/page; the rest is the interpreter's start and "
                  f"the face tables), peak RSS {whole['peak_kib'] / 1024:.1f} MiB")
        spread = (max(per_page.values()) - min(per_page.values())) / min(per_page.values())
        print(f"  ours per page from {PAGES[0]} to {PAGES[-1]} pages varies {spread * 100:.1f} % (target <= 15 %)")
        print("  split by step from the C++ companion bench_render_split on the same envelopes, faces and "
              "pictures (median of five runs, ms/page):")
        for pages in PAGES:
            split = split_of(folder / f"report-{pages}.docx", folder)
            if split is None:
                print("    bench_render_split not built: no split")
                break
            count = split.pop("pages")
            png_bytes, digest = split.pop("png_bytes"), split.pop("png_digest")
            steps = ", ".join(f"{k.replace('_', ' ')} {v / count * 1e3:.2f}" for k, v in split.items())
            print(f"    {count:.0f} pages: {steps}; total {sum(split.values()) / count * 1e3:.2f}; "
                  f"PNG {png_bytes / count / 1024:.1f} KiB/page (digest {digest})")
        if not soffice:
            print("  LibreOffice: " + ("left out (--no-peers)" if args.no_peers else "soffice is not installed") +
                  "; no peer figure")
            return
        print("  LibreOffice headless converts to PDF (its Writer writes no PNG from a text document: "
              "PDF is its nearest headless rendering)")
        ours_page = statistics.median(per_page.values())
        for pages in PAGES:
            path = folder / f"report-{pages}.docx"
            seconds, count = soffice_seconds(soffice, [path], folder)
            print(f"  LibreOffice {path.name}: {seconds:.2f} s whole process, {count} pages, "
                  f"{seconds / count * 1e3:.1f} ms/page; ours {per_page[pages] * 1e3:.2f} ms/page, "
                  f"ratio {seconds / count / per_page[pages]:.1f}x (target >= 10x); whole process "
                  f"ratio {seconds / wholes[pages]:.1f}x")
        ten = []
        for n in range(10):
            copy = folder / f"set-{n}.docx"
            shutil.copy(folder / f"report-{PAGES[0]}.docx", copy)
            ten.append(copy)
        seconds, count = soffice_seconds(soffice, ten, folder)
        print(f"  LibreOffice ten documents in one invocation: {seconds:.2f} s, {count} pages, "
              f"{seconds / count * 1e3:.1f} ms/page; ratio to ours {seconds / count / ours_page:.1f}x")


if __name__ == "__main__":
    main()
