"""Prints the module's surface. Later: opens a sample document and shows its structure."""
import _quillmere_docx as qd

print(f"_quillmere_docx {qd.__version__}")
for name in getattr(qd, "__all__", []):
    print(" ", name)
