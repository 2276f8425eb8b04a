"""Short memory and few cores, as a service that opens uploads meets them.

Under an address-space limit every call ends in its result or MemoryError, never a signal or an
exit code, on whichever thread the allocation failed, and a Document that raised MemoryError gives
its results once the limit is lifted. An open pinned to one or two CPUs starts no more worker
threads than the CPUs beside the caller's, over all its pools, and reads the same."""
import concurrent.futures
import hashlib
import json
import os
import subprocess
import sys
import zipfile

import pytest

import _quillmere_docx as qd
from conftest import package

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
W14 = "http://schemas.microsoft.com/office/word/2010/wordml"
CONTENT_TYPES = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-'
    'officedocument.wordprocessingml.document.main+xml"/></Types>')
PACKAGE_RELS = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
    '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
    'relationships/officeDocument" Target="word/document.xml"/></Relationships>')


def docx(body):
    document = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
                f'<w:document xmlns:w="{W}" xmlns:w14="{W14}"><w:body>{body}'
                '<w:sectPr><w:pgSz w:w="12240" w:h="15840"/></w:sectPr></w:body></w:document>')
    return package([("[Content_Types].xml", CONTENT_TYPES), ("_rels/.rels", PACKAGE_RELS),
                    ("word/document.xml", document)])


def cell(text):
    return f"<w:tc><w:p><w:r><w:t>{text}</w:t></w:r></w:p></w:tc>"


def small_document():
    paragraphs = "".join(
        f'<w:p w14:paraId="{i + 1:08X}"><w:r><w:rPr><w:b/></w:rPr><w:t>paragraph {i}</w:t></w:r></w:p>'
        for i in range(20))
    control = ('<w:sdt><w:sdtPr><w:id w:val="7"/><w:tag w:val="client"/></w:sdtPr><w:sdtContent>'
               '<w:p><w:r><w:t>in a control</w:t></w:r></w:p></w:sdtContent></w:sdt>')
    table = "<w:tbl>" + "".join(f"<w:tr>{cell(f'r{r}a')}{cell(f'r{r}b')}</w:tr>" for r in range(5)) + "</w:tbl>"
    return docx(paragraphs + control + table)


def many_paragraphs(count):
    """`count` one-run paragraphs: a package of a few tens of kilobytes."""
    return docx('<w:p w14:paraId="00000001"><w:r><w:t>first</w:t></w:r></w:p>'
                + "<w:p><w:r><w:t>x</w:t></w:r></w:p>" * (count - 1))


def long_table(rows):
    body = ('<w:p w14:paraId="00000001"><w:r><w:t>before</w:t></w:r></w:p><w:tbl>'
            + "".join(f"<w:tr>{cell(f'{r}.1')}{cell(f'{r}.2')}{cell(f'{r}.3')}</w:tr>" for r in range(rows))
            + "</w:tbl>")
    return docx(body)


def long_benchmark_document(paragraphs=60_000):
    """A long body of formatted paragraphs, with a small table every 100 paragraphs."""
    words = ["lorem", "ipsum", "dolor", "sit", "amet", "élit", "&quot;quoted&quot;", "magna"]
    props = ["", "<w:b/>", "<w:i/>", '<w:sz w:val="24"/>']
    parts = []
    for i in range(paragraphs):
        runs = "".join(
            f'<w:r><w:rPr>{props[(i + k) % 4]}</w:rPr><w:t xml:space="preserve">'
            f'{" ".join(words[(i * 7 + k + j) % 8] for j in range(2 + (i + k) % 6))} </w:t></w:r>'
            for k in range(1 + i % 3))
        parts.append(f'<w:p w14:paraId="{i + 1:08X}">{runs}</w:p>')
        if i % 100 == 99:
            parts.append("<w:tbl>" + "".join(f"<w:tr>{cell(i)}{cell(r)}{cell('c')}</w:tr>" for r in range(4))
                         + "</w:tbl>")
    return docx("".join(parts))


# The child: opens the document (unless the call is the open), lowers its address-space limit
# `step` times 10 MiB above what it holds then, makes one call, lifts the limit and prints what it
# found, and the address space it took at most, in steps. Results are compared by digest.
CHILD = r"""
import hashlib, json, os, resource, sys
import _quillmere_docx as qd

path, call, pid, step = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])

def digest(value):
    if isinstance(value, bytes):
        data = value
    elif isinstance(value, str):
        data = value.encode()
    else:
        data = json.dumps(value, sort_keys=True, default=repr).encode()
    return hashlib.sha256(data).hexdigest()

def outcome(f):
    try:
        return digest(f())
    except qd.DocxError as e:
        return f"{type(e).__name__}: {e}"

# A replace that succeeded changed the text whatever the read after it meets: only a
# MemoryError of the replace itself must leave the Document as it was.
replaced = False

def replace_then_read(d):
    global replaced
    d.replace_text(pid, "replaced")
    replaced = True
    return d.text

CALLS = {
    "open": lambda d: qd.Document.open(data).text,
    "text": lambda d: d.text,
    "export_structured": lambda d: d.export_structured(revision_view="markup"),
    "export_markdown": lambda d: d.export_markdown(revision_view="markup"),
    "list_content_controls": lambda d: d.list_content_controls(),
    "replace_text": lambda d: replace_then_read(d),
    "save": lambda d: d.save(),
}
with open(path, "rb") as f:
    data = f.read()
doc = None if call == "open" else qd.Document.open(data)
text_before = None if doc is None else digest(doc.text)
with open("/proc/self/statm") as f:
    held = int(f.read().split()[0]) * os.sysconf("SC_PAGE_SIZE")
soft, hard = resource.getrlimit(resource.RLIMIT_AS)
resource.setrlimit(resource.RLIMIT_AS, (held + step * 10 * 2**20, hard))
try:
    result = outcome(lambda: CALLS[call](doc))
    memory_error = False
except MemoryError:
    result = None
    memory_error = True
resource.setrlimit(resource.RLIMIT_AS, (soft, hard))
with open("/proc/self/status") as f:
    peak = next(int(line.split()[1]) * 1024 for line in f if line.startswith("VmPeak:"))
report = {"memory_error": memory_error, "result": result, "peak_steps": (peak - held) // (10 * 2**20) + 1}
if memory_error:
    # Nothing the failed call did shows: the same Document reads and answers as before (an open
    # opens).
    if doc is not None and not replaced:
        report["text_unchanged"] = digest(doc.text) == text_before
    report["result"] = outcome(lambda: CALLS[call](doc))
print(json.dumps(report))
"""

CALLS = ["open", "text", "export_structured", "export_markdown", "list_content_controls", "replace_text", "save"]


def run_child(path, call, pid, step):
    completed = subprocess.run([sys.executable, "-c", CHILD, path, call, pid, str(step)],
                               capture_output=True, text=True, timeout=120)
    return completed, json.loads(completed.stdout) if completed.returncode == 0 else None


# The calls whose every step would cost too much: those of the 400,000-paragraph document that
# take an export's address space (81 to 95 steps of 10 MiB, each child 4 to 6 s on a quiet
# machine, 12 to 20 s on a loaded one). Their whole walk, about 270 children, would add about ten
# minutes of two quiet cores to the run; they take every tenth step, and every step near where
# the call succeeds (about 40 children).
STRIDES = {("paragraphs", call): 10 for call in ("export_structured", "export_markdown", "list_content_controls")}


def sweep_steps(need, stride):
    """Step 0, every `stride`-th step, and the steps just below and at the address space the
    call took without a limit, `need`: where it succeeds."""
    return sorted({*range(0, need, stride), *range(max(0, need - 1), need + 2)})


def check_sweep(name, call, expected, reports):
    """The children's reports, in step order, as one walk up to where the call succeeds: each
    a result or MemoryError, the same result, the Document unchanged after MemoryError. Returns
    (memory errors, failures)."""
    failures = []
    memory_errors = 0
    for step, (completed, report) in reports:
        where = f"{name} {call} at +{10 * step} MiB"
        if report is None:
            failures.append(f"{where}: exit {completed.returncode}: {completed.stderr[-400:]}")
            continue
        if report["result"] != expected["result"]:
            failures.append(f"{where}: {report['result']} instead of {expected['result']}")
        if report.get("text_unchanged") is False:
            failures.append(f"{where}: the text changed after MemoryError")
        if not report["memory_error"]:
            break
        memory_errors += 1
    return memory_errors, failures


@pytest.fixture(scope="module")
def documents(tmp_path_factory):
    folder = tmp_path_factory.mktemp("memory")
    out = {}
    for name, data in [("small", small_document()), ("paragraphs", many_paragraphs(400_000)),
                       ("table", long_table(20_000))]:
        path = folder / f"{name}.docx"
        path.write_bytes(data)
        out[name] = str(path)
    return out


def test_every_step_of_an_address_space_sweep_ends_in_a_result_or_memory_error(documents):
    """Each call on each document under limits stepped by 10 MiB from what the child holds,
    every step (but STRIDES) up to where the call succeeds, each in a fresh process: the
    children run side by side, as many as there are cores."""
    pid = "00000001"
    jobs = [(name, path, call) for name, path in documents.items() for call in CALLS]
    with concurrent.futures.ThreadPoolExecutor(max_workers=len(os.sched_getaffinity(0))) as pool:
        references = list(pool.map(lambda job: run_child(job[1], job[2], pid, 1 << 20), jobs))
        for (name, _, call), (completed, expected) in zip(jobs, references):
            assert expected is not None and not expected["memory_error"], (name, call, completed.stderr)
        runs = [[(step, pool.submit(run_child, path, call, pid, step))
                 for step in sweep_steps(expected["peak_steps"], STRIDES.get((name, call), 1))]
                for (name, path, call), (_, expected) in zip(jobs, references)]
        results = [check_sweep(name, call, expected, [(step, run.result()) for step, run in steps])
                   for (name, _, call), (_, expected), steps in zip(jobs, references, runs)]
    failures = [f for _, found in results for f in found]
    assert not failures, "\n".join(failures)
    # The limits bite: the open of each large document runs out of memory at the bottom of the
    # sweep (the small one may open within the heap the child already holds).
    opens = {name: memory_errors for (name, _, call), (memory_errors, _) in zip(jobs, results) if call == "open"}
    assert all(count for name, count in opens.items() if name != "small"), opens


WORKER_CHILD = r"""
import hashlib, json, sys
import _quillmere_docx as qd
with open(sys.argv[1], "rb") as f:
    data = f.read()
qd._worker_threads_for_tests()
doc = qd.Document.open(data)
started, most_at_once = qd._worker_threads_for_tests()
digest = hashlib.sha256((doc.text + json.dumps([p.text for p in doc.paragraphs()])).encode()).hexdigest()
print(json.dumps({"started": started, "most_at_once": most_at_once, "digest": digest}))
"""


def open_counting_workers(path, cpus=None):
    if not hasattr(qd, "_worker_threads_for_tests"):
        pytest.skip("module installed without test hooks (use `make install`)")
    pin = (lambda: os.sched_setaffinity(0, cpus)) if cpus else None
    completed = subprocess.run([sys.executable, "-c", WORKER_CHILD, path], capture_output=True, text=True,
                               timeout=120, preexec_fn=pin)
    assert completed.returncode == 0, completed.stderr
    return json.loads(completed.stdout)


def test_an_open_pinned_to_fewer_cpus_starts_fewer_workers_and_reads_the_same(tmp_path):
    allowed = sorted(os.sched_getaffinity(0))
    path = tmp_path / "long.docx"
    path.write_bytes(long_benchmark_document())
    free = open_counting_workers(str(path))
    if len(allowed) > 1:
        assert free["most_at_once"] >= 1, free
    assert free["started"] <= len(allowed) - 1, free
    assert free["most_at_once"] <= len(allowed) - 1, free
    for count in (1, 2):
        if len(allowed) < count:
            continue
        pinned = open_counting_workers(str(path), allowed[:count])
        # The open's pools share its threads: no more are started than may run at once.
        assert pinned["started"] <= count - 1, (count, pinned)
        assert pinned["most_at_once"] <= count - 1, (count, pinned)
        assert pinned["digest"] == free["digest"]
