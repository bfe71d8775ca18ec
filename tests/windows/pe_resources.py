#!/usr/bin/env python3
"""Reads back what a built Windows program holds: its subsystem, its icons,
its version resource and its manifest, from the file's own bytes.

Usage: pe_resources.py PROGRAM.exe
Prints one fact a line, for tests/windows/program_resources.sh:
  subsystem N
  icon ID SIZE,SIZE,...        (an icon group and the sizes of its images)
  version KEY=VALUE            (each string of each language block, as LANG:KEY)
  manifest <the XML on one line>
"""
import struct
import sys

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24


class Program:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            sys.exit("pe_resources: no MZ header")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            sys.exit("pe_resources: no PE signature")
        sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
        optional = pe + 24
        if struct.unpack_from("<H", data, optional)[0] != 0x20B:
            sys.exit("pe_resources: not a 64-bit program")
        self.subsystem = struct.unpack_from("<H", data, optional + 68)[0]
        # The third data directory is the resources'.
        self.resource_rva = struct.unpack_from("<I", data, optional + 112 + 2 * 8)[0]
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            size, rva, raw_size, raw = struct.unpack_from("<IIII", data, table + 40 * i + 8)
            self.sections.append((rva, max(size, raw_size), raw))

    def offset(self, rva):
        for start, size, raw in self.sections:
            if start <= rva < start + size:
                return raw + rva - start
        sys.exit(f"pe_resources: address {rva:#x} lies in no section")

    def resources(self):
        """{(type, id): bytes} of the first language of each resource."""
        found = {}
        if self.resource_rva == 0:
            return found
        base = self.offset(self.resource_rva)

        def entries(table):
            names, ids = struct.unpack_from("<HH", self.data, base + table + 12)
            for i in range(names + ids):
                name, value = struct.unpack_from("<II", self.data, base + table + 16 + 8 * i)
                yield name, value

        for kind, types in entries(0):
            for ident, names in entries(types & 0x7FFFFFFF):
                for _, leaf in entries(names & 0x7FFFFFFF):
                    rva, size = struct.unpack_from("<II", self.data, base + leaf)
                    found.setdefault((kind, ident), self.data[self.offset(rva):self.offset(rva) + size])
                    break
        return found


def version_strings(block):
    """The strings of a VS_VERSIONINFO resource as {LANG:KEY: VALUE}."""
    strings = {}

    def walk(at, end, path):
        while at + 6 <= end:
            length, value_length, text = struct.unpack_from("<HHH", block, at)
            if length == 0:
                break
            key_end = at + 6
            while block[key_end:key_end + 2] != b"\0\0":
                key_end += 2
            key = block[at + 6:key_end].decode("utf-16-le")
            value_at = (key_end + 2 + 3) & ~3
            if path and len(path) == 2 and text == 1:
                value = block[value_at:value_at + 2 * value_length].decode("utf-16-le").rstrip("\0")
                strings[f"{path[1]}:{key}"] = value
            else:
                children = value_at + (value_length if text == 0 else 2 * value_length)
                walk((children + 3) & ~3, at + length, path + [key] if path or key == "StringFileInfo" else [])
            at = (at + length + 3) & ~3

    length = struct.unpack_from("<H", block, 0)[0]
    walk(0, length, [])
    return strings


def main():
    with open(sys.argv[1], "rb") as f:
        program = Program(f.read())
    print(f"subsystem {program.subsystem}")
    resources = program.resources()
    for (kind, ident), data in sorted(resources.items()):
        if kind == RT_GROUP_ICON:
            count = struct.unpack_from("<H", data, 4)[0]
            sizes = []
            for i in range(count):
                width, _, _, _, _, _, _, icon = struct.unpack_from("<BBBBHHIH", data, 6 + 14 * i)
                # An entry whose image is missing shows as "?".
                sizes.append(str(width or 256) if (RT_ICON, icon) in resources else "?")
            print(f"icon {ident} {','.join(sizes)}")
        elif kind == RT_VERSION:
            for key, value in sorted(version_strings(data).items()):
                print(f"version {key}={value}")
        elif kind == RT_MANIFEST:
            print("manifest " + " ".join(data.decode("utf-8").split()))


if __name__ == "__main__":
    main()
