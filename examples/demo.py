"""Shows what the module offers: its classes with their members, its exceptions, its function
and constants. Given the path of a .docx, opens it and shows what the opening found."""
import inspect
import sys
import textwrap

import _quillmere_docx as qd


def summary(doc):
    """The first paragraph of a docstring, on one line."""
    return " ".join(doc.strip().split("\n\n")[0].split()) if doc else ""


def signature(member):
    try:
        return str(inspect.signature(member)).replace("(self, /, ", "(").replace("(self, /)", "()")
    except (TypeError, ValueError):
        return ""


def wrapped(text, indent):
    return textwrap.fill(" ".join(text.split()), 92, initial_indent=indent,
                         subsequent_indent=indent)


def describe_class(cls):
    print(f"\n  {cls.__name__}")
    if cls.__doc__:
        print(wrapped(cls.__doc__, "    "))
    properties = []
    for name, member in cls.__dict__.items():
        if name.startswith("_"):
            continue
        if type(member).__name__ == "getset_descriptor":
            properties.append(name)
            continue
        owner = f"{cls.__name__}." if isinstance(member, staticmethod) else "."
        print(f"    {owner}{name}{signature(getattr(cls, name))}")
        note = summary(member.__doc__ if not isinstance(member, staticmethod)
                          else getattr(cls, name).__doc__)
        if note:
            print(wrapped(note, "        "))
    if properties:
        print(wrapped("properties: " + ", ".join(properties), "    "))
    specials = [n for n in ("__len__", "__getitem__") if n in cls.__dict__]
    if specials:
        print(f"    supports {', '.join(specials)}")


def describe_exception(cls):
    chain = " < ".join(c.__name__ for c in cls.__mro__[:-2])
    print(f"  {chain}")
    print(wrapped(cls.__doc__, "      "))


def main():
    print(f"_quillmere_docx {qd.__version__}: {len(qd.__all__)} names")
    print("\nClasses (Documents come from Document.open or Document.open_path):")
    for name in qd.__all__:
        value = getattr(qd, name)
        if isinstance(value, type) and not issubclass(value, BaseException):
            describe_class(value)
    print("\nExceptions:")
    for name in qd.__all__:
        value = getattr(qd, name)
        if isinstance(value, type) and issubclass(value, BaseException):
            describe_exception(value)
    print("\nFunction:")
    fn = qd.render_docx_markdown
    print(f"  {fn.__name__}{signature(fn)}\n      {summary(fn.__doc__)}")
    print("\nConstants:")
    print(f"  MAX_PIXMAP_DIM    = {qd.MAX_PIXMAP_DIM} pixels per side")
    print(f"  MAX_PIXMAP_PIXELS = {qd.MAX_PIXMAP_PIXELS} pixels per page")
    for path in sys.argv[1:]:
        show_document(path)


def show_document(path):
    print(f"\nOpening {path}:")
    try:
        doc = qd.Document.open_path(path)
    except (qd.ParseError, OSError) as error:
        print(f"  refused: {type(error).__name__}: {error}")
        return
    print(f"  author {doc.author!r}, origin {doc.origin!r}, timestamp {doc.timestamp!r}")
    print(f"  warnings: {doc.warnings or 'none'}")


if __name__ == "__main__":
    main()
