#!/usr/bin/env python3
"""Seeds for the save round-trip target, written into the folder given as argv[1]: those of the
document-views target, which reach every story the save rewrites."""
import os
import runpy

HERE = os.path.dirname(os.path.abspath(__file__))

if __name__ == "__main__":
    runpy.run_path(os.path.join(HERE, "document_views.py"), run_name="__main__")
