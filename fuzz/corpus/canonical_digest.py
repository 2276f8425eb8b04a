#!/usr/bin/env python3
"""The canonical-digest target starts from the package-open target's seed packages."""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
os.execv(sys.executable, [sys.executable, os.path.join(here, "open_package.py"), *sys.argv[1:]])
