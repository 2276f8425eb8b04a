#!/usr/bin/env python3
"""Writes seed archives for the zip container fuzz target into the folder given as argv[1]."""
import io
import os
import sys
import zipfile


def archive(entries, *, compression=zipfile.ZIP_DEFLATED, force_zip64=False, comment=b""):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", compression=compression) as z:
        z.comment = comment
        for name, data in entries:
            if name.endswith("/"):
                z.writestr(zipfile.ZipInfo(name), b"")
                continue
            with z.open(name, "w", force_zip64=force_zip64) as f:
                f.write(data)
    return buf.getvalue()


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    docx = [
        ("[Content_Types].xml", b"<Types/>"),
        ("_rels/.rels", b"<Relationships/>"),
        ("word/", b""),
        ("word/document.xml", b"<w:document>" + b"<w:p/>" * 40 + b"</w:document>"),
        ("word/media/image1.png", bytes(range(256))),
        ("Word/Media/a.PNG", b"A"),
    ]
    seeds = {
        "docx_deflated.zip": archive(docx),
        "docx_stored.zip": archive(docx, compression=zipfile.ZIP_STORED),
        "docx_zip64.zip": archive(docx, force_zip64=True),
        "utf8_names_comment.zip": archive([("caf\u00e9/\u00fc.xml", b"x" * 100)], comment=b"hi"),
        "empty_archive.zip": archive([]),
        "names_to_normalise.zip": archive([("a\\b.xml", b"1"), ("./c//d.xml", b"2")]),
    }
    encrypted = bytearray(archive([("a.txt", b"abc")], compression=zipfile.ZIP_STORED))
    encrypted[6] |= 1  # local header flags
    encrypted[encrypted.rfind(b"PK\x01\x02") + 8] |= 1  # central header flags
    seeds["encrypted_flag.zip"] = bytes(encrypted)
    for name, data in seeds.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
