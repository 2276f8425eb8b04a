"""What the in-process Python benchmarks share: the best of several timed rounds, and the smallest
main part a package can carry (a body with nothing in it)."""
import time

EMPTY_DOCUMENT_XML = (b'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
                      b'<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">'
                      b"<w:body/></w:document>")


def best(fn, rounds=5):
    """The shortest of `rounds` calls of `fn`, in seconds: the figure least disturbed by the
    machine's other work."""
    t = 1e300
    for _ in range(rounds):
        s = time.perf_counter()
        fn()
        t = min(t, time.perf_counter() - s)
    return t
