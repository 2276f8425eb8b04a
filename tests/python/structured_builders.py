"""Structured-content dictionaries built from a few lines, for the Markdown tests.

Every builder fills the keys a reader needs with plain defaults, so a test names only what it
is about. Anchors are paragraph anchors in the body with the given id.
"""


def anchor(para_id="P1"):
    return {"kind": "paragraph", "story": "body", "paraId": para_id}


def inline(kind, marks=None, link=None, revisions=(), **fields):
    item = {"id": "i", "anchor": anchor(), "marks": marks, "link": link,
            "revisions": list(revisions), "kind": kind}
    item.update(fields)
    return item


def text(t, **kw):
    return inline("text", text=t, **kw)


def mark(kind):
    return {"kind": "underline", "style": "single"} if kind == "underline" else {"kind": kind}


def revision(kind, author=None, date=None):
    return {"kind": kind, "id": "1", "author": author, "date": date}


def link(href, title=None):
    return {"href": href, "title": title}


def field(result):
    return inline("field", fieldType="REF", instruction="REF x", cachedResult=result,
                  dirty=False, locked=False)


def control_metadata():
    return {"controlId": "c1", "ooxmlId": None, "controlType": "richText", "tag": None,
            "alias": None, "lock": None, "showingPlaceholder": False, "dataBound": False}


def block(kind, para_id="P1", **fields):
    b = {"id": para_id, "anchor": anchor(para_id), "kind": kind}
    b.update(fields)
    return b


def paragraph_data(inlines):
    return {"styleId": None, "inlines": list(inlines)}


def paragraph(*inlines, para_id="P1"):
    return block("paragraph", para_id, paragraph=paragraph_data(inlines))


def heading(level, *inlines, para_id="P1"):
    return block("heading", para_id, paragraph=paragraph_data(inlines),
                 heading={"outlineLevel": level, "source": {"kind": "direct"}})


def list_item(*inlines, level=0, marker="1.", fmt="decimal", hidden=False, para_id="P1", heading_level=None):
    """A list item; with `heading_level`, a numbered heading of that outline level."""
    numbered = None if heading_level is None else {"outlineLevel": heading_level, "source": {"kind": "direct"}}
    return block("listItem", para_id, paragraph=paragraph_data(inlines),
                 list={"numId": "1", "abstractNumId": None, "level": level, "format": fmt,
                       "marker": marker, "suffix": "tab", "markerHidden": hidden},
                 heading=numbered)


def cell(*blocks, grid_span=1, row_span=1, merge="none"):
    return {"anchor": anchor(), "story": None, "column": 0, "gridSpan": grid_span,
            "rowSpan": row_span, "verticalMerge": merge, "mergeOrigin": None,
            "blocks": list(blocks)}


def row(*cells, header=False, before=0, after=0):
    return {"header": header, "gridBefore": before, "gridAfter": after, "cells": list(cells)}


def table(*rows, para_id="T1"):
    b = block("table", para_id, table={"gridColumns": 2, "rows": list(rows)})
    b["anchor"] = {"kind": "table", "story": "body", "tableIndex": 0}
    return b


def content_control(*blocks):
    return block("contentControl", control=control_metadata(), story=None, blocks=list(blocks))


def story(*blocks, story_id="body", kind="body", note_id=None):
    return {"story": story_id, "kind": kind, "part": None, "noteId": note_id, "comment": None,
            "uses": [], "blocks": list(blocks)}


def diagnostic(message, code="parse-warning", severity="warning"):
    return {"code": code, "severity": severity, "anchor": None, "message": message}


def content(*stories, diagnostics=(), truncated=False, version=1):
    return {"schemaVersion": version, "revisionView": "accepted", "anchorScope": "snapshot",
            "includedStories": ["body"], "includeFormatting": True, "stories": list(stories),
            "diagnostics": list(diagnostics), "truncated": truncated}
