#!/usr/bin/env python3
"""Writes the Windows ZIP so that the same files give the same bytes.

    windows_zip.py ZIP FOLDER NAME SECONDS

ZIP is written anew from what lies below FOLDER, each entry as NAME/its
path: the folders before what they hold, the entries of a folder in the
order of their names' bytes; every entry stamped with the UTC time SECONDS
(the build's SOURCE_DATE_EPOCH; the ZIP format starts in 1980), with the
mode of a program (.exe) or of a file to read, whatever the build's umask
gave the files, compressed at zlib's level 9, and with no extra field (no
owner, no other time).
"""
import os
import sys
import time
import zipfile

zip_path, folder, name, seconds = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])

first_zip_second = 315532800  # 1980-01-01 00:00:00 UTC
stamp = time.gmtime(max(seconds, first_zip_second))[:6]

folder_mode = 0o040755
program_mode = 0o100755
text_mode = 0o100644
ms_dos_directory = 0x10


def entries(path, shown):
    """The folder at `path` and what it holds, as entries named `shown`/..."""
    yield shown + "/", None
    for entry in sorted(os.listdir(path), key=os.fsencode):
        inside = os.path.join(path, entry)
        if os.path.isdir(inside) and not os.path.islink(inside):
            yield from entries(inside, shown + "/" + entry)
        else:
            yield shown + "/" + entry, inside


written = zip_path + ".new"
with zipfile.ZipFile(written, "w") as archive:
    for entry, source in entries(folder, name):
        info = zipfile.ZipInfo(entry, date_time=stamp)
        info.create_system = 3  # modes as Unix gives them, so that unzip sets them
        if source is None:
            info.external_attr = folder_mode << 16 | ms_dos_directory
            archive.writestr(info, b"")
            continue
        mode = program_mode if entry.lower().endswith(".exe") else text_mode
        info.external_attr = mode << 16
        info.compress_type = zipfile.ZIP_DEFLATED
        with open(source, "rb") as data:
            archive.writestr(info, data.read(), compresslevel=9)
os.replace(written, zip_path)
