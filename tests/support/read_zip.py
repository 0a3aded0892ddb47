#!/usr/bin/python3
"""Prints the entries of a zip archive as JSON: [{"name": ..., "bytes_hex": ...}], in archive order."""
import json
import sys
import zipfile

with zipfile.ZipFile(sys.argv[1]) as archive:
    entries = []
    for info in archive.infolist():
        entries.append({"name": info.filename, "utf8": bool(info.flag_bits & 0x800),
                        "bytes_hex": archive.read(info).hex()})
    print(json.dumps(entries))
