"""Saves that lose nothing they did not change: packages holding what the model does not (text
boxes in VML, in alternate content and in DrawingML, a picture in a VML shape, a UTF-16 main
part, a header relationship to a missing part, a WordprocessingML prefix other than w) come back
byte for byte without edits; replace_text beside that content changes the edited paragraph's
bytes alone, keeping its properties and its run's properties; a patch that cannot be made raises
UnsupportedEditError and writes nothing; and replace_text holds the interpreter lock."""
import collections
import io
import json
import os
import re
import subprocess
import sys
import threading
import time
import zipfile

import pytest

import _quillmere_docx as qd
from conftest import package
from test_open import tiny_png
from test_save import SOURCES, W, W14, views
from test_selective_save import corpus_packages

R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
MC = "http://schemas.openxmlformats.org/markup-compatibility/2006"
NAMESPACES = {
    "w14": W14, "mc": MC, "r": R, "v": "urn:schemas-microsoft-com:vml", "o": "urn:schemas-microsoft-com:office:office",
    "w10": "urn:schemas-microsoft-com:office:word",
    "wp": "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing",
    "a": "http://schemas.openxmlformats.org/drawingml/2006/main",
    "wps": "http://schemas.microsoft.com/office/word/2010/wordprocessingShape",
}
RELS = "http://schemas.openxmlformats.org/package/2006/relationships"
CORE = ('<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" '
        'xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>t</dc:title></cp:coreProperties>').encode()

BOX = '<w:txbxContent><w:p w14:paraId="00000010"><w:r><w:t>boxed</w:t></w:r></w:p></w:txbxContent>'
VML_BOX = f'<w:pict><v:shape id="box" style="width:100pt;height:50pt"><v:textbox>{BOX}</v:textbox></v:shape></w:pict>'
DRAWING_BOX = ('<w:drawing><wp:inline><wp:extent cx="914400" cy="457200"/><wp:docPr id="1" name="Text Box 1"/>'
               '<a:graphic><a:graphicData uri="http://schemas.microsoft.com/office/word/2010/wordprocessingShape">'
               f'<wps:wsp><wps:cNvSpPr txBox="1"/><wps:spPr/><wps:txbx>{BOX}</wps:txbx><wps:bodyPr/></wps:wsp>'
               '</a:graphicData></a:graphic></wp:inline></w:drawing>')
ALTERNATE_BOX = (f'<mc:AlternateContent><mc:Choice Requires="wps">{DRAWING_BOX}</mc:Choice>'
                 f'<mc:Fallback>{VML_BOX}</mc:Fallback></mc:AlternateContent>')
VML_PICTURE = ('<w:pict><v:shape id="pic" style="width:10pt;height:10pt"><v:imagedata r:id="rIdImage" o:title=""/>'
               '</v:shape></w:pict>')
# The edited paragraph holds what the writers do not model: frame properties, a language, a
# text effect.
EDITED = ('<w:p w14:paraId="00000003" w:rsidR="00AB12CD"><w:pPr><w:framePr w:w="2000" w:hSpace="180" '
          'w:wrap="around" w:vAnchor="text" w:hAnchor="page" w:x="1500" w:y="20"/><w:jc w:val="left"/></w:pPr>'
          '<w:proofErr w:type="spellStart"/><w:r w:rsidRPr="00EF"><w:rPr><w:lang w:val="fr-FR" w:eastAsia="ja-JP"/>'
          '<w14:textOutline w14:w="9525"><w14:solidFill><w14:srgbClr w14:val="FF0000"/></w14:solidFill>'
          '</w14:textOutline></w:rPr><w:t>three</w:t></w:r><w:proofErr w:type="spellEnd"/></w:p>')


def main_part(special, prefix="w", encoding="UTF-8", header=False):
    declarations = " ".join(f'xmlns:{p}="{ns}"' for p, ns in NAMESPACES.items())
    section = '<w:sectPr>' + ('<w:headerReference w:type="default" r:id="rIdHeader"/>' if header else "") + \
              '<w:pgSz w:w="12240" w:h="15840"/></w:sectPr>'
    body = (f'<w:p w14:paraId="00000001"><w:r><w:t>one</w:t></w:r></w:p>'
            f'<w:p w14:paraId="00000002"><w:r><w:t xml:space="preserve">beside </w:t></w:r><w:r>{special}</w:r></w:p>'
            f'{EDITED}<w:p w14:paraId="00000004"/>{section}')
    xml = (f'<?xml version="1.0" encoding="{encoding}" standalone="yes"?>\r\n'
           f'<w:document xmlns:w="{W}" {declarations} mc:Ignorable="w14"><w:body>{body}</w:body></w:document>')
    if prefix != "w":
        xml = re.sub(r"(</?)w:", rf"\1{prefix}:", xml).replace(" w:", f" {prefix}:").replace("xmlns:w=", f"xmlns:{prefix}=")
    return xml


def fixture(special="", prefix="w", utf16=False, header=False, picture=False):
    xml = main_part(special, prefix, "UTF-16" if utf16 else "UTF-8", header)
    relationships = []
    extra = []
    if header:
        relationships.append(f'<Relationship Id="rIdHeader" Type="{R}/header" Target="header1.xml"/>')
    if picture:
        relationships.append(f'<Relationship Id="rIdImage" Type="{R}/image" Target="media/image1.png"/>')
        extra.append(("word/media/image1.png", tiny_png()))
    rels = f'<Relationships xmlns="{RELS}">{"".join(relationships)}</Relationships>'.encode()
    return package([
        ("_rels/.rels", f'<Relationships xmlns="{RELS}"><Relationship Id="rId1" Type="{R}/officeDocument" '
                        'Target="word/document.xml"/></Relationships>'.encode()),
        ("word/document.xml", xml.encode("utf-16") if utf16 else xml.encode()),
        ("word/_rels/document.xml.rels", rels),
        ("docProps/core.xml", CORE),
        *extra,
    ])


FIXTURES = {
    "VML text box": lambda: fixture(VML_BOX),
    "alternate-content text box": lambda: fixture(ALTERNATE_BOX),
    "DrawingML text box": lambda: fixture(DRAWING_BOX),
    "picture in a VML shape": lambda: fixture(VML_PICTURE, picture=True),
    "UTF-16 main part": lambda: fixture(ALTERNATE_BOX, utf16=True),
    "header relationship to a missing part": lambda: fixture(VML_BOX, header=True),
    "WordprocessingML prefix other than w": lambda: fixture(ALTERNATE_BOX, prefix="ns0"),
}


def entries(data):
    with zipfile.ZipFile(io.BytesIO(data)) as z:
        return [(info.filename, z.read(info)) for info in z.infolist()]


def as_utf8(xml):
    """A UTF-16 main part as the save gives it back once edited: UTF-8, declared so."""
    if xml.startswith((b"\xff\xfe", b"\xfe\xff")):
        return xml.decode("utf-16").encode().replace(b'encoding="UTF-16"', b'encoding="UTF-8"')
    return xml


TAG = re.compile(rb"<(/?)([A-Za-z_][\w.\-]*:)?([A-Za-z_][\w.\-]*)([^>]*?)(/?)>")


def paragraph_span(xml, pid=None, at=None):
    """The bytes [start, end) of the w:p element carrying the identity (or starting at `at`),
    whatever its prefix."""
    depth, start = 0, None
    for m in TAG.finditer(xml, 0 if at is None else at):
        closing, _, local, attributes, empty = m.groups()
        if local != b"p":
            continue
        if start is None:
            if not closing and (m.start() == at or pid and re.search(rb':paraId="' + pid.encode() + b'"', attributes)):
                if empty:
                    return m.start(), m.end()
                start, depth = m.start(), 1
        elif closing:
            depth -= 1
            if depth == 0:
                return start, m.end()
        elif not empty:
            depth += 1
    raise AssertionError(f"no paragraph {pid}")


def element_counts(xml):
    return collections.Counter(m.group(2, 3) for m in TAG.finditer(xml) if not m.group(1))


@pytest.mark.parametrize("name", list(FIXTURES))
def test_a_save_without_edits_gives_every_part_back(name):
    data = FIXTURES[name]()
    document = qd.Document.open(data)
    assert entries(document.save()) == entries(data)
    assert entries(document.save(now="2026-01-02T03:04:05.000Z")) == entries(data)


@pytest.mark.parametrize("core_name", ["docProps/core.xml", "docProps/Core.xml"])
def test_the_core_properties_alone_change_as_the_options_ask(core_name):
    data = package([(core_name if n == "docProps/core.xml" else n, b) for n, b in entries(fixture(VML_BOX))])
    saved = entries(qd.Document.open(data).save(modified_by="Ann"))
    assert [n for n, _ in saved] == [n for n, _ in entries(data)]
    changed = {n for (n, b), (_, source) in zip(saved, entries(data)) if b != source}
    assert changed == {core_name} and b"<cp:lastModifiedBy>Ann</cp:lastModifiedBy>" in dict(saved)[core_name]


@pytest.mark.parametrize("name", list(FIXTURES))
def test_an_edit_beside_special_content_patches_that_paragraph_alone(name):
    data = FIXTURES[name]()
    document = qd.Document.open(data)
    document.replace_text("00000001", "uno")
    out = dict(entries(document.save()))
    before, after = as_utf8(dict(entries(data))["word/document.xml"]), out["word/document.xml"]
    start, end = paragraph_span(before, "00000001")
    tail = len(before) - end
    assert after[:start] == before[:start] and after[len(after) - tail:] == before[end:]
    assert after[start:len(after) - tail] == before[start:end].replace(b">one<", b">uno<")
    assert {n: b for n, b in out.items() if n != "word/document.xml"} == {
        n: b for n, b in entries(data) if n != "word/document.xml"}
    reopened = qd.Document.open(document.save())
    assert views(reopened) == views(document)
    assert reopened.paragraph("00000001").text == "uno"


@pytest.mark.parametrize("name", ["VML text box", "UTF-16 main part", "WordprocessingML prefix other than w"])
def test_the_edited_paragraph_keeps_its_properties_and_its_runs(name):
    data = FIXTURES[name]()
    document = qd.Document.open(data)
    document.replace_text("00000003", " trois & <quatre>")
    main = dict(entries(document.save()))["word/document.xml"]
    before = as_utf8(dict(entries(data))["word/document.xml"])
    start, end = paragraph_span(before, "00000003")
    prefix = b"ns0" if b"<ns0:" in before else b"w"
    expected = before[start:end].replace(prefix + b":t>three<",
                                         prefix + b':t xml:space="preserve"> trois &amp; &lt;quatre&gt;<')
    assert main[start:start + len(expected)] == expected
    assert main[start + len(expected):] == before[end:]
    assert qd.Document.open(document.save()).paragraph("00000003").text == " trois & <quatre>"


def test_empty_text_and_a_paragraph_without_runs():
    data = FIXTURES["VML text box"]()
    document = qd.Document.open(data)
    document.replace_text("00000003", "")
    document.replace_text("00000004", "four")
    main = dict(entries(document.save()))["word/document.xml"]
    before = dict(entries(data))["word/document.xml"]
    start, end = paragraph_span(before, "00000003")
    kept = before[start:end]
    run = kept.index(b'<w:r w:rsidRPr')
    assert kept[:run] + kept[kept.index(b"</w:r>") + 6:] in main
    assert b'<w:p w14:paraId="00000004"><w:r><w:t>four</w:t></w:r></w:p>' in main
    reopened = qd.Document.open(document.save())
    assert [reopened.paragraph(i).text for i in ("00000003", "00000004")] == ["", "four"]


def test_a_utf16_main_part_is_transcoded_once():
    data = FIXTURES["UTF-16 main part"]()
    document = qd.Document.open(data)
    document.replace_text("00000004", "four")
    main = dict(entries(document.save()))["word/document.xml"]
    source = dict(entries(data))["word/document.xml"].decode("utf-16")
    assert main.decode() == source.replace('encoding="UTF-16"', 'encoding="UTF-8"').replace(
        '<w:p w14:paraId="00000004"/>', '<w:p w14:paraId="00000004"><w:r><w:t>four</w:t></w:r></w:p>')


def refusing_document():
    """The edited paragraph's run holds a field character in the part, which the model keeps
    nowhere a plain run could show: the patch refuses rather than drop it."""
    body = (f'<w:p w14:paraId="00000001"><w:r><w:t>one</w:t><w:ptab w:relativeTo="margin" '
            'w:alignment="right" w:leader="none"/></w:r></w:p>')
    xml = f'<w:document xmlns:w="{W}" xmlns:w14="{W14}"><w:body>{body}</w:body></w:document>'
    return package([("word/document.xml", xml.encode())])


def test_a_refused_save_keeps_the_edits_and_writes_nothing(tmp_path):
    document = qd.Document.open(refusing_document())
    try:
        document.replace_text("00000001", "uno")
    except qd.UnsupportedEditError:
        pytest.skip("the reader does not leave the run plain")
    target = tmp_path / "out.docx"
    target.write_bytes(b"old")
    with pytest.raises(qd.UnsupportedEditError, match="word/document.xml: .*ptab"):
        document.save()
    with pytest.raises(qd.UnsupportedEditError):
        document.save_path(str(target))
    assert target.read_bytes() == b"old"
    assert document.paragraph("00000001").text == "uno"


def check_no_loss(name, data):
    try:
        document = qd.Document.open(data)
    except qd.ParseError:
        return 0
    source = entries(data)
    checked = 0
    for pid in [i for i in document.paragraph_ids if i][:20]:
        document = qd.Document.open(data)
        try:
            document.replace_text(pid, "edited")
        except (qd.UnsupportedEditError, qd.EditError, KeyError):
            continue
        out = dict(entries(document.save()))
        for part, before in source:
            after = out[part]
            if before == after:
                continue
            # The source element may carry the identity the opening replaced: it starts where
            # the patched one does.
            before = as_utf8(before)
            a_start, a_end = paragraph_span(after, pid)
            b_start, b_end = paragraph_span(before, at=a_start)
            assert element_counts(before[:b_start] + before[b_end:]) == element_counts(
                after[:a_start] + after[a_end:]), (name, pid, part)
        checked += 1
    return checked


def test_no_edit_loses_anything_outside_its_paragraph(tmp_path):
    checked = sum(check_no_loss(name, build()) for name, build in {**FIXTURES, **SOURCES}.items())
    checked += sum(check_no_loss(name, data) for name, data in corpus_packages(tmp_path))
    assert checked > 0


def long_document(paragraphs):
    body = "".join(f'<w:p w14:paraId="{i + 1:08X}"><w:r><w:t>paragraph {i}</w:t></w:r></w:p>'
                   for i in range(paragraphs))
    xml = f'<w:document xmlns:w="{W}" xmlns:w14="{W14}"><w:body>{body}</w:body></w:document>'
    return package([("word/document.xml", xml.encode())])


def test_replace_text_holds_the_interpreter_lock():
    data = long_document(20000)
    previous = sys.getswitchinterval()
    sys.setswitchinterval(1e-6)
    try:
        for _ in range(200):
            document = qd.Document.open(data)
            spans, failures, stop = [], [], threading.Event()

            def read():
                while not stop.is_set():
                    before = time.perf_counter()
                    try:
                        document.paragraph_ids
                    except RuntimeError as e:
                        failures.append(e)
                    spans.append((before, time.perf_counter()))

            reader = threading.Thread(target=read)
            reader.start()
            time.sleep(0.001)
            start = time.perf_counter()
            document.replace_text("00000100", "edited")  # the first call indexes the whole body
            end = time.perf_counter()
            stop.set()
            reader.join()
            assert not failures
            # A read that began before the edit ended and ended after it began waited for it:
            # with the lock released it would have met the exclusive borrow instead.
            if any(b < end and a > start for b, a in spans):
                return
        pytest.fail("no read overlapped replace_text")
    finally:
        sys.setswitchinterval(previous)


SAVE_CHILD = r"""
import json, sys
import _quillmere_docx as qd
source, out, ids = sys.argv[1], sys.argv[2], json.loads(sys.argv[3])
document = qd.Document.open_path(source)
for pid in ids:
    document.replace_text(pid, "edited " + pid)
qd._worker_threads_for_tests()
document.save_path(out)
started, _ = qd._worker_threads_for_tests()
print(json.dumps({"started": started}))
"""


def test_a_long_edited_part_is_saved_alike_on_one_core_and_on_all(tmp_path):
    """The main part is compressed in pieces and scanned in pieces on whatever cores there are:
    the bytes are the same on one core as on all, one deflate stream that zipfile reads and
    checks, the edited paragraphs patched and nothing else changed."""
    if not hasattr(qd, "_worker_threads_for_tests"):
        pytest.skip("module installed without test hooks (use `make install`)")
    paragraphs = 120_000  # a main part of about 8 MB: several pieces for the deflate and the scan
    source = tmp_path / "long.docx"
    source.write_bytes(long_document(paragraphs))
    ids = [f"{i:08X}" for i in (1, paragraphs // 3, paragraphs // 2 + 7, paragraphs)]
    allowed = sorted(os.sched_getaffinity(0))
    saved = {}
    for label, cpus in (("one core", allowed[:1]), ("all cores", None)):
        out = tmp_path / f"{label}.docx"
        pin = (lambda cpus=cpus: os.sched_setaffinity(0, cpus)) if cpus else None
        completed = subprocess.run([sys.executable, "-c", SAVE_CHILD, str(source), str(out), json.dumps(ids)],
                                   capture_output=True, text=True, timeout=300, preexec_fn=pin)
        assert completed.returncode == 0, completed.stderr
        saved[label] = (out.read_bytes(), json.loads(completed.stdout)["started"])
    (one, started_alone), (every, started) = saved["one core"], saved["all cores"]
    assert started_alone == 0
    if len(allowed) > 1:
        assert started > 0
    assert one == every
    with zipfile.ZipFile(io.BytesIO(every)) as z:
        assert z.testzip() is None
        main = z.read("word/document.xml")
    with zipfile.ZipFile(source) as z:
        expected = z.read("word/document.xml")
    for pid in ids:
        i = int(pid, 16) - 1
        old = f'<w:p w14:paraId="{pid}"><w:r><w:t>paragraph {i}</w:t></w:r></w:p>'.encode()
        start, end = paragraph_span(main, pid)
        assert expected.count(old) == 1
        expected = expected.replace(old, main[start:end])
        assert main[start:end] == f'<w:p w14:paraId="{pid}"><w:r><w:t>edited {pid}</w:t></w:r></w:p>'.encode()
    assert main == expected
