#!/usr/bin/env python3
"""Seeds for the content-control listing target: the export session's packages, whose stories
hold inline, block, header and comment controls, written into the folder given as argv[1]."""
import os
import runpy

runpy.run_path(os.path.join(os.path.dirname(os.path.abspath(__file__)), "export_session.py"), run_name="__main__")
