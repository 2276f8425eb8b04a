"""The packages the Python tests and the demo build (python-docx's own template, pictures,
charts, the sample report), for the seed generators of the package-level fuzz targets. Their
requirements live in the project's virtual environment, which `make bootstrap` makes."""
import importlib
import io
import os
import sys
import types
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def use_project_python():
    """Runs the calling script again under the project's virtual environment, once, when it
    has one."""
    venv_python = os.path.join(ROOT, ".venv", "bin", "python")
    if os.environ.get("QMD_SEEDS_IN_VENV") != "1" and os.path.exists(venv_python):
        os.environ["QMD_SEEDS_IN_VENV"] = "1"
        os.execv(venv_python, [venv_python, os.path.abspath(sys.argv[0]), *sys.argv[1:]])


def packages():
    """Name to package bytes; empty when the requirements do not import."""
    sys.path.insert(0, os.path.join(ROOT, "tests", "python"))
    sys.path.insert(0, os.path.join(ROOT, "examples"))
    # The builders never call the module; the files import it at the top.
    sys.modules.setdefault("_quillmere_docx", types.ModuleType("_quillmere_docx"))
    try:
        import docx
        drawings = importlib.import_module("test_drawings")
        charts = importlib.import_module("test_charts")
        demo = importlib.import_module("demo")
        hostile = importlib.import_module("test_save_part_names")
    except ImportError:
        return {}
    blank = io.BytesIO()
    docx.Document().save(blank)
    found = {"template.docx": blank.getvalue(), "pictures.docx": drawings.picture_document(),
             "charts.docx": charts.chart_package(), "report.docx": demo.sample_docx()}
    # Part names in other spellings and stories aimed at parts of another kind, for the saves.
    for name, build, _ in hostile.CASES:
        found[f"hostile_{name.replace(' ', '_')}.docx"] = build()
    return found


def write_zip(path, entries):
    """Writes (name, bytes) entries as a deflated zip package at `path`."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            z.writestr(name, data)
