#!/usr/bin/env python3
"""Seeds for the font bytes target: the faces the font store's tests use, built with fontTools
by tests/python/font_fixtures.py into the folder given as argv[1]."""
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
script = os.path.join(ROOT, "tests", "python", "font_fixtures.py")
os.execv(sys.executable, [sys.executable, script, "--faces", sys.argv[1]])
