#!/usr/bin/env python3
"""Runs each benchmark and prints our figure beside its peer's on the same input."""
import subprocess
import sys
from pathlib import Path


def run_xml_parse(bin_dir: Path) -> None:
    exe = bin_dir / "bench_xml_parse"
    if not exe.exists():
        print("xml_parse: not built")
        return
    out = subprocess.run([str(exe)], check=True, capture_output=True, text=True).stdout.split()
    _, size_mb, ours, expat = out[:4]
    ratio = float(ours) / float(expat)
    print(f"XML reading, {size_mb} MB document.xml into a tree: "
          f"ours {ours} MB/s, expat {expat} MB/s ({ratio:.2f}x)")


def main() -> None:
    bin_dir = Path(sys.argv[1] if len(sys.argv) > 1 else "build/release/bench")
    run_xml_parse(bin_dir)


if __name__ == "__main__":
    main()
