#!/usr/bin/python3
"""Checks what the cross-built plasma.exe says of itself against what the program needs.

Usage: check_windows_exe.py EXE MAP LINUX_RES VERSION ICON OBJECT...

EXE is the Windows program and MAP the linker's map of it; LINUX_RES the .res file the Linux
build embeds; VERSION the project's version ("1.0.0"), which the version resource must give; ICON
the icon file the resource script names, whose images the executable's first icon group must
hold; the OBJECTs are the program's own object files and archives (effect/, render/, shell/),
whose calls into the system the executable must import by their ANSI names. Besides its header,
imports and resources, the executable must run on a processor with SSE2 alone
(exe_instructions.py).
"""
import re
import struct
import subprocess
import sys

import pefile

from exe_instructions import instruction_checks

RT_ICON = 3
RT_MENU = 4
RT_GROUP_ICON = 14
MENU_ID = 100
LANG_NEUTRAL = 0
SYSTEM_DLLS = {"USER32.DLL", "GDI32.DLL", "KERNEL32.DLL"}
C_RUNTIME_DLLS = {"MSVCRT.DLL"}


def res_entries(data):
    """(type, name, language, bytes) of every resource in a .res file; ordinals as ints."""
    def name_or_ordinal(offset):
        (first,) = struct.unpack_from("<H", data, offset)
        if first == 0xFFFF:
            return struct.unpack_from("<H", data, offset + 2)[0], offset + 4
        end = offset
        while struct.unpack_from("<H", data, end)[0] != 0:
            end += 2
        return data[offset:end].decode("utf-16-le"), end + 2

    entries = []
    offset = 0
    while offset + 8 <= len(data):
        data_size, header_size = struct.unpack_from("<II", data, offset)
        kind, after = name_or_ordinal(offset + 8)
        name, after = name_or_ordinal(after)
        after = (after + 3) & ~3
        (language,) = struct.unpack_from("<H", data, after + 6)
        start = offset + header_size
        entries.append((kind, name, language, data[start:start + data_size]))
        offset = (start + data_size + 3) & ~3
    return entries


def section_names(pe, data):
    """The sections' names; a long name ("/4") is read from the COFF string table."""
    header = pe.FILE_HEADER
    strings = header.PointerToSymbolTable + 18 * header.NumberOfSymbols
    names = []
    for section in pe.sections:
        name = section.Name.rstrip(b"\0")
        if name.startswith(b"/") and name[1:].isdigit() and header.PointerToSymbolTable:
            start = strings + int(name[1:])
            name = data[start:data.index(b"\0", start)]
        names.append(name.decode("latin-1"))
    return names


def versions(pe):
    """The version resource's fixed file and product versions ("a.b.c.d") and its strings
    FileVersion and ProductVersion, each None where it is missing."""
    fixed = [None, None]
    if hasattr(pe, "VS_FIXEDFILEINFO"):
        info = pe.VS_FIXEDFILEINFO[0]
        fixed = ["%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
                 for ms, ls in ((info.FileVersionMS, info.FileVersionLS),
                                (info.ProductVersionMS, info.ProductVersionLS))]
    strings = {}
    for info in getattr(pe, "FileInfo", []):
        for entry in info:
            for table in getattr(entry, "StringTable", []):
                strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
    return fixed + [strings.get("FileVersion"), strings.get("ProductVersion")]


def resources_of_type(pe, kind):
    """[(name, language, bytes)] of the executable's resources of one type, in the order of the
    resource directory (ascending identifiers)."""
    found = []
    if not hasattr(pe, "DIRECTORY_ENTRY_RESOURCE"):
        return found
    for entry in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if entry.id != kind:
            continue
        for name in entry.directory.entries:
            for language in name.directory.entries:
                where = language.data.struct
                found.append((name.id, language.id, pe.get_data(where.OffsetToData, where.Size)))
    return found


def first_icon_group(pe):
    """[(width, bits a pixel, image bytes)] of the first icon group, the icon Explorer shows."""
    groups = resources_of_type(pe, RT_GROUP_ICON)
    if not groups:
        return []
    images = {name: data for name, _, data in resources_of_type(pe, RT_ICON)}
    group = groups[0][2]
    (count,) = struct.unpack_from("<H", group, 4)
    icon = []
    for i in range(count):
        width, _, _, _, _, bits, _, ident = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
        icon.append((width or 256, bits, images.get(ident)))
    return icon


def icon_file_images(path):
    """[(width, bits a pixel, image bytes)] of an .ico file."""
    with open(path, "rb") as icon:
        data = icon.read()
    (count,) = struct.unpack_from("<H", data, 4)
    images = []
    for i in range(count):
        width, _, _, _, _, bits, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        images.append((width or 256, bits, data[offset:offset + size]))
    return images


def system_calls(objects):
    """Names of the system functions the program's objects call (stdcall imports)."""
    symbols = subprocess.run(["i686-w64-mingw32-nm", "-u", *objects], check=True,
                             capture_output=True, text=True).stdout
    return set(re.findall(r"__imp__(\w+)@\d+$", symbols, re.MULTILINE))


def main(exe, map_path, linux_res, version, icon_file, objects):
    with open(exe, "rb") as image:
        data = image.read()
    pe = pefile.PE(data=data)
    header = pe.OPTIONAL_HEADER
    imports = {entry.dll.decode().upper(): {i.name.decode() for i in entry.imports if i.name}
               for entry in pe.DIRECTORY_ENTRY_IMPORT}
    system_imports = set().union(*(names for dll, names in imports.items() if dll in SYSTEM_DLLS))
    calls = system_calls(objects)
    with open(linux_res, "rb") as res:
        linux_menus = {(name, language): body for kind, name, language, body in res_entries(res.read())
                       if kind == RT_MENU}
    exe_menus = {(name, language): data for name, language, data in resources_of_type(pe, RT_MENU)}

    menu = exe_menus.get((MENU_ID, LANG_NEUTRAL), b"")
    wide = sorted(c for c in calls if c.endswith("W"))
    debug_sections = [name for name in section_names(pe, data) if name.startswith(".debug")]
    found_versions = versions(pe)
    wanted_versions = [version + ".0", version + ".0", version, version]
    icon = first_icon_group(pe)
    wanted_icon = icon_file_images(icon_file)
    # (what, passed, what was found instead)
    checks = [
        ("machine i386", pe.FILE_HEADER.Machine == 0x14C, hex(pe.FILE_HEADER.Machine)),
        ("32-bit executable (PE32)", header.Magic == 0x10B, hex(header.Magic)),
        ("GUI subsystem", header.Subsystem == 2, header.Subsystem),
        ("subsystem version 4.0",
         (header.MajorSubsystemVersion, header.MinorSubsystemVersion) == (4, 0),
         (header.MajorSubsystemVersion, header.MinorSubsystemVersion)),
        ("1 MiB stack reserve", header.SizeOfStackReserve == 0x100000, hex(header.SizeOfStackReserve)),
        ("16 KiB stack commit", header.SizeOfStackCommit == 0x4000, hex(header.SizeOfStackCommit)),
        ("imports only the system DLLs and the C run time",
         SYSTEM_DLLS <= set(imports) <= SYSTEM_DLLS | C_RUNTIME_DLLS, sorted(imports)),
        ("the program's objects call the system", {"CreateWindowExA", "StretchDIBits"} <= calls,
         sorted(calls)),
        ("every system call of the program is imported by that name", calls <= system_imports,
         sorted(calls - system_imports)),
        ("the program calls ANSI functions only", not wide, wide),
        ("no debug sections (stripped at link)", not debug_sections, debug_sections),
        ("no symbol table", pe.FILE_HEADER.PointerToSymbolTable == 0,
         hex(pe.FILE_HEADER.PointerToSymbolTable)),
        ("the version resource gives the project's version %s (file, product; fixed and as text)" % version,
         found_versions == wanted_versions, found_versions),
        ("the first icon group has 16, 32, 48 and 256 pixels of 32 bits",
         [(width, bits) for width, bits, _ in icon] == [(16, 32), (32, 32), (48, 32), (256, 32)],
         [(width, bits) for width, bits, _ in icon]),
        ("its images are those of %s" % icon_file, icon == wanted_icon,
         [(width, len(data or b"")) for width, _, data in icon]),
        ("one menu resource, 100, language neutral", list(exe_menus) == [(MENU_ID, LANG_NEUTRAL)],
         sorted(exe_menus)),
        ("the Linux build's one menu resource is 100, language neutral",
         list(linux_menus) == [(MENU_ID, LANG_NEUTRAL)], sorted(linux_menus)),
        ("menu 100 is an extended (MENUEX) template", menu[:2] == b"\x01\x00", menu[:4].hex()),
        ("menu 100 has the same bytes as the Linux build's",
         menu == linux_menus.get((MENU_ID, LANG_NEUTRAL)), menu.hex()),
    ] + instruction_checks(exe, map_path)
    failures = 0
    for what, passed, found in checks:
        print("ok: %s" % what if passed else "FAILED: %s (found: %s)" % (what, found))
        failures += not passed
    print("windows: %d passed, %d failed" % (len(checks) - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) < 7:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6:]))
