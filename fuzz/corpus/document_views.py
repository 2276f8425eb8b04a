#!/usr/bin/env python3
"""Seeds for the document-views fuzz target: the same small packages as the package-open
target, written into the folder given as argv[1]."""
import os
import runpy
import sys

runpy.run_path(os.path.join(os.path.dirname(os.path.abspath(__file__)), "open_package.py"),
               run_name="__main__")
