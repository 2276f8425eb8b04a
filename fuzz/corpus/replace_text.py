#!/usr/bin/env python3
"""Seeds for the text replacement target, written into the folder given as argv[1]: those of
the document-views target, whose bodies hold paragraphs of every shape."""
import os
import runpy

HERE = os.path.dirname(os.path.abspath(__file__))

if __name__ == "__main__":
    runpy.run_path(os.path.join(HERE, "document_views.py"), run_name="__main__")
