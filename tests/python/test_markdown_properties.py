"""Properties of render_docx_markdown over generated content, and how an independent CommonMark
reader reads what it writes."""
import html
import re
from html.parser import HTMLParser

from hypothesis import given, settings, strategies as st
from markdown_it import MarkdownIt

import _quillmere_docx as qd
from structured_builders import (
    block, cell, content, content_control, diagnostic, field, heading, inline, link, list_item,
    mark, paragraph, revision, row, story, table, text,
)

# Texts mix the characters the escapes and the limit care about: Markdown punctuation, HTML
# specials, white space of one to three bytes, and letters of one to four bytes.
WORDS = st.text(alphabet=st.sampled_from(list("ab *_[]<>\\`|~&#!-=+.)1\n\t") +
                                         ["\u00e9", "\u00a0", "\u4e2d", "\u3000", "\U0001f600"]),
                max_size=12)
MARKS = st.one_of(st.none(), st.lists(st.sampled_from(
    ["bold", "italic", "underline", "strike", "subscript", "superscript", "hidden"]).map(mark),
    max_size=3))
HREFS = st.sampled_from(["https://e.com/a(b)", "#x", "mailto:a@b", "javascript:x", "%23y"])


def inlines(depth):
    leaf = st.one_of(
        st.builds(lambda t, marks, href, revs: text(
            t, marks=marks, link=link(href) if href else None,
            revisions=[revision(k, "A") for k in revs]),
            WORDS, MARKS, st.one_of(st.none(), HREFS),
            st.lists(st.sampled_from(["insertion", "deletion", "moveFrom", "moveTo"]), max_size=2)),
        st.just(inline("tab")),
        st.sampled_from(["line", "page", "column"]).map(lambda b: inline("break", breakType=b)),
        st.builds(lambda alt: inline("image", altText=alt, relationshipId=None, part=None,
                                     externalTarget=None), st.one_of(st.none(), WORDS)),
        WORDS.map(lambda note: inline("noteReference", noteKind="footnote", noteId=note, story=None)),
    )
    if depth == 0:
        return st.lists(leaf, max_size=4)
    nested = st.one_of(
        inlines(depth - 1).map(lambda xs: field({"kind": "inline", "inlines": xs})),
        blocks(depth - 1).map(lambda bs: field({"kind": "blocks", "blocks": bs})),
    )
    return st.lists(st.one_of(leaf, nested), max_size=4)


def blocks(depth):
    ids = st.sampled_from(["A", "B", "C"])
    simple = st.one_of(
        st.builds(lambda xs, i: paragraph(*xs, para_id=i), inlines(0), ids),
        st.builds(lambda lvl, xs: heading(lvl, *xs), st.integers(0, 9), inlines(0)),
        st.builds(lambda xs, lvl, marker, hidden: list_item(*xs, level=lvl, marker=marker, hidden=hidden),
                  inlines(0), st.integers(0, 3), st.sampled_from([None, "", "1.", "a)", "\u2022"]),
                  st.booleans()),
        st.sampled_from(["continuous", "nextPage"]).map(
            lambda b: block("sectionBreak", sectionIndex=0, breakType=b)),
        WORDS.map(lambda e: block("unsupported", element=e)),
    )
    if depth == 0:
        return st.lists(simple, max_size=3)
    cells = st.builds(lambda bs, span, rows: cell(*bs, grid_span=span, row_span=rows),
                      blocks(depth - 1), st.sampled_from([1, 1, 2]), st.sampled_from([1, 1, 0, 2]))
    tables = st.lists(st.builds(lambda cs, before: row(*cs, before=before),
                                st.lists(cells, min_size=1, max_size=3), st.sampled_from([0, 0, 1])),
                      max_size=3).map(lambda rows: table(*rows))
    nested = st.one_of(tables, blocks(depth - 1).map(lambda bs: content_control(*bs)),
                       st.builds(lambda xs: paragraph(*xs), inlines(1)))
    return st.lists(st.one_of(simple, nested), max_size=4)


CONTENT = st.builds(
    lambda stories, notes, truncated: content(*stories, diagnostics=notes, truncated=truncated),
    st.lists(st.builds(lambda bs, sid, kind, note: story(*bs, story_id=sid, kind=kind, note_id=note),
                       blocks(2), WORDS, st.sampled_from(["body", "header", "footnote", "endnote"]),
                       st.one_of(st.none(), WORDS)), max_size=3),
    st.lists(st.builds(diagnostic, WORDS), max_size=2),
    st.booleans())

MARKER = re.compile(r"<!-- docx-export:(\d+) -->")


@settings(max_examples=300, deadline=None)
@given(CONTENT, st.integers(1024, 3000))
def test_rendering_properties(given_content, max_bytes):
    result = qd.render_docx_markdown(given_content, max_bytes=max_bytes)
    markdown = result["markdown"]
    assert len(markdown.encode("utf-8")) <= max_bytes
    if markdown:
        assert markdown.endswith("\n") and not markdown.endswith("\n\n")
    n = len(result["anchors"])
    assert [a["marker"] for a in result["anchors"]] == [f"docx-export:{i}" for i in range(n)]
    assert [int(x) for x in MARKER.findall(markdown)] == list(range(n))

    diagnostics = result["diagnostics"]
    own = given_content["diagnostics"]
    assert diagnostics[:len(own)] == own
    rest = diagnostics[len(own):]
    stopped = [d for d in rest if d["code"] == "truncated"]
    notes = [d["message"] for d in rest if d["code"] == "markdown-lossy"]
    assert len(notes) + len(stopped) == len(rest)
    assert notes == sorted(notes, key=lambda s: s.encode()) and len(set(notes)) == len(notes)
    if stopped:
        assert rest[-1] == stopped[0] and len(stopped) == 1 and result["truncated"]
    assert result["truncated"] == (bool(stopped) or given_content["truncated"])
    assert qd.render_docx_markdown(given_content, max_bytes=max_bytes) == result


# ---- cross-checks with an independent CommonMark reader ----

class Collect(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.hrefs, self.paragraphs, self._in_p = [], [], False

    def handle_starttag(self, tag, attrs):
        if tag == "a":
            self.hrefs.append(dict(attrs).get("href", ""))
        if tag == "p":
            self._in_p = True
            self.paragraphs.append("")

    def handle_endtag(self, tag):
        if tag == "p":
            self._in_p = False

    def handle_data(self, data):
        if self._in_p:
            self.paragraphs[-1] += data


def read_back(markdown, validate_links=True):
    md = MarkdownIt("commonmark")
    if not validate_links:
        md.validateLink = lambda url: True  # the reader's own scheme filter would hide ours
    collected = Collect()
    collected.feed(md.render(markdown))
    return collected


# Line starts the renderer leaves as they are by design: white space first, or a line that is
# only a number and its period or parenthesis.
DOCUMENTED_LINE_START = re.compile(r"^(\s|\d{1,9}[.)]$)")
PLAIN_TEXT = st.text(alphabet=st.sampled_from(
    list("aZ09 *_[]<>\\`|~&#;!-=+.()\"':/\n") + ["\u00e9", "\u4e2d", "\U0001f600"]), min_size=1, max_size=40)


@settings(max_examples=500, deadline=None)
@given(PLAIN_TEXT)
def test_escaped_paragraph_text_reads_back_as_the_text(t):
    one_line = t.replace("\n", " ")
    if one_line != one_line.strip() or DOCUMENTED_LINE_START.match(one_line):
        return
    result = qd.render_docx_markdown(content(story(paragraph(text(t)))))
    assert read_back(result["markdown"]).paragraphs == [one_line]


SCHEMES = ["javascript:", "JaVaScRiPt:", "java\tscript:", "java script:", " javascript:",
           "\x00javascript:", "javascript&#58;", "javascript&colon;", "javascript%3a",
           "&#106;avascript:", "&#x6A;avascript:", "java&Tab;script:", "vbscript:", "data:",
           "http:", "https:", "mailto:", "#", "", "&#35;", "&num;", "%23", "&#x23;", "h&#116;tp:",
           "http&colon;", "jav%2561script:", "&amp;#35;", "\u00a0javascript:"]
HREF_TAIL = st.text(alphabet=st.sampled_from(list("ax:/()<>\\|\"'&#%;3a ") + ["\n", "\t"]), max_size=16)


def browser_scheme(href):
    """The scheme a browser would take from an href attribute's value, or None for a relative
    reference."""
    trimmed = href.strip("".join(chr(c) for c in range(0x21))).translate({9: None, 10: None, 13: None})
    found = re.match(r"([A-Za-z][A-Za-z0-9+.\-]*):", trimmed)
    return found.group(1).lower() if found else None


@settings(max_examples=500, deadline=None)
@given(st.sampled_from(SCHEMES), HREF_TAIL)
def test_links_lead_only_to_web_mail_and_internal_targets(scheme, tail):
    href = scheme + tail
    result = qd.render_docx_markdown(content(story(paragraph(text("go", link=link(href, "t"))))))
    for found in read_back(result["markdown"], validate_links=False).hrefs:
        assert browser_scheme(html.unescape(found)) in (None, "http", "https", "mailto"), (href, found)
