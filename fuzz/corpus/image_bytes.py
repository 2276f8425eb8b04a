#!/usr/bin/env python3
"""Seeds for the image bytes target, written into the folder given as argv[1]: the pictures of the
raster tests, every format and its variants, as Pillow (or the fixture script, by hand) writes them."""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
script = os.path.join(here, "..", "..", "tests", "python", "image_fixtures.py")
os.execv(sys.executable, [sys.executable, script, "--images", sys.argv[1]])
