#!/usr/bin/env python3
"""render_docx_markdown on the structured content of a 100,000-paragraph export, beside Python's
own json.dumps plus json.loads of the same dictionary: the call turns the dictionary into text
with json.dumps and its result back into objects with json.loads, so that pair is the share of
the call that belongs to Python, and the rest is reading, rendering and writing in the engine.

Throughput is over the bytes of the dictionary as json.dumps writes it (MB/s, higher is better)."""
import json
import time

import _quillmere_docx as qd
from run import best, structured_export


def main():
    content = structured_export()
    text = json.dumps(content)
    mb = len(text.encode()) / 1e6
    result = qd.render_docx_markdown(content, max_bytes=67108864)
    call = best(lambda: qd.render_docx_markdown(content, max_bytes=67108864))
    dumps = best(lambda: json.dumps(content))
    python_share = best(lambda: json.loads(json.dumps(content)))
    out_mb = len(result["markdown"].encode()) / 1e6
    print(f"markdown_render on {mb:.1f} MB of a 100,000-paragraph export, {out_mb:.1f} MB of Markdown "
          f"(truncated: {result['truncated']}; MB/s, higher is better)")
    print(f"  {'measure':<44}{'MB/s':>10}{'seconds':>10}")
    print(f"  {'render_docx_markdown, whole call':<44}{mb / call:>10.1f}{call:>10.3f}")
    print(f"  {'python json.dumps + json.loads of the dict':<44}{mb / python_share:>10.1f}{python_share:>10.3f}")
    print(f"  {'python json.dumps alone':<44}{mb / dumps:>10.1f}{dumps:>10.3f}")


if __name__ == "__main__":
    main()
