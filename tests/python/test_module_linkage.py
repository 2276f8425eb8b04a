"""The module keeps its C++ runtime to itself: its operator new and delete, and the standard
library code that calls them, must never be shared with another module of the process, or a
block made by one allocator would be freed by the other."""
import io
import shutil
import subprocess
import threading

import docx
import pytest

import _quillmere_docx as qd


def tool_output(*argv):
    if shutil.which(argv[0]) is None:
        pytest.skip(f"{argv[0]} is not installed")
    return subprocess.run(argv, check=True, capture_output=True, text=True).stdout


def test_only_the_init_function_is_exported_and_no_shared_cxx_runtime_is_needed():
    exported = [line.split()[-1] for line in tool_output("nm", "-D", "--defined-only", qd.__file__).splitlines()]
    assert exported == ["PyInit__quillmere_docx"]
    needed = tool_output("readelf", "-d", qd.__file__)
    for runtime in ("libstdc++", "libfmt", "libgcc_s"):
        assert runtime not in needed
    # Weak references (the standard library's optional transactional-memory hooks) may stay
    # unresolved; a strong one would bind to another module's runtime.
    strong_cxx = [line for line in tool_output("nm", "-D", "--undefined-only", qd.__file__).splitlines()
                  if " U _Z" in line]
    assert strong_cxx == []


def test_documents_made_on_one_thread_are_read_and_freed_on_others():
    # The allocator keeps a heap per thread; a document's blocks must be released correctly
    # wherever the last reference goes.
    built = docx.Document()
    built.add_paragraph("first paragraph")
    built.add_paragraph("second paragraph")
    package = io.BytesIO()
    built.save(package)
    source = qd.Document.open(package.getvalue())
    results, documents = [], []

    def export():
        documents.append(qd.Document.open(source.save()))
        results.append(source.export_markdown(revision_view="accepted")["markdown"])

    threads = [threading.Thread(target=export) for _ in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert len(set(results)) == 1 and "second paragraph" in results[0]
    assert [d.text for d in documents] == [source.text] * 4
    del documents[:], source
