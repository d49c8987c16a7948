"""Reads a Windows program file (PE image): its headers, its import tables,
ordinary and delay-loaded, and its resource tree. Standard library only; the
one reader of program files for the checks, the tests and the benchmarks."""

import struct

MACHINE_I386 = 0x14C
DIRECTORY_IMPORT = 1
DIRECTORY_RESOURCE = 2
DIRECTORY_DELAY_IMPORT = 13
FILE_RELOCS_STRIPPED = 0x0001
DLL_DYNAMIC_BASE = 0x0040
# Import tables this long are corrupt, and walking them would not end.
MOST_ENTRIES = 65536

RT_ICON = 3
RT_DIALOG = 5
RT_GROUP_ICON = 14
RT_VERSION = 16
RT_MANIFEST = 24


class BadImage(Exception):
    """The file is not a PE image that can be read."""


def read_image(path):
    with open(path, 'rb') as stream:
        return Image(stream.read())


class Image:
    def __init__(self, data):
        self.data = data
        if self.u16(0) != 0x5A4D:
            raise BadImage('no MZ header')
        pe = self.u32(0x3C)
        if self.bytes_at(pe, 4) != b'PE\0\0':
            raise BadImage('no PE signature')
        coff = pe + 4
        self.machine = self.u16(coff)
        self.time_stamp = self.u32(coff + 4)
        self.characteristics = self.u16(coff + 18)
        sections = self.u16(coff + 2)
        optional_size = self.u16(coff + 16)
        opt = coff + 20
        magic = self.u16(opt)
        if magic == 0x10B:
            self.pe32_plus = False
            directories_at = opt + 96
        elif magic == 0x20B:
            self.pe32_plus = True
            directories_at = opt + 112
        else:
            raise BadImage('unknown optional header magic 0x%X' % magic)
        self.image_base = (self.u64(opt + 24) if self.pe32_plus
                           else self.u32(opt + 28))
        self.os_version = (self.u16(opt + 40), self.u16(opt + 42))
        self.subsystem_version = (self.u16(opt + 48), self.u16(opt + 50))
        self.headers_size = self.u32(opt + 60)
        self.subsystem = self.u16(opt + 68)
        self.dll_characteristics = self.u16(opt + 70)
        directory_count = self.u32(directories_at - 4)
        self.directories = []
        for i in range(min(directory_count, 16)):
            at = directories_at + 8 * i
            if at + 8 > opt + optional_size:
                break
            self.directories.append((self.u32(at), self.u32(at + 4)))
        self.sections = []
        table = opt + optional_size
        for i in range(sections):
            at = table + 40 * i
            virtual_size, rva, raw_size, raw_at = struct.unpack_from(
                '<IIII', self.bytes_at(at + 8, 16))
            self.sections.append((rva, max(virtual_size, raw_size), raw_at,
                                  raw_size))

    def bytes_at(self, offset, length):
        if offset < 0 or offset + length > len(self.data):
            raise BadImage('truncated at offset 0x%X' % offset)
        return self.data[offset:offset + length]

    def u16(self, offset):
        return struct.unpack('<H', self.bytes_at(offset, 2))[0]

    def u32(self, offset):
        return struct.unpack('<I', self.bytes_at(offset, 4))[0]

    def u64(self, offset):
        return struct.unpack('<Q', self.bytes_at(offset, 8))[0]

    def offset_of(self, rva):
        for start, size, raw_at, raw_size in self.sections:
            if start <= rva < start + size:
                if rva - start >= raw_size:
                    raise BadImage('RVA 0x%X has no file data' % rva)
                return raw_at + rva - start
        if rva < self.headers_size:
            return rva
        raise BadImage('RVA 0x%X is in no section' % rva)

    def string_at(self, rva):
        at = self.offset_of(rva)
        end = self.data.find(b'\0', at)
        if end < 0:
            raise BadImage('unterminated name at RVA 0x%X' % rva)
        return self.data[at:end].decode('latin-1')

    def directory(self, index):
        if index < len(self.directories):
            return self.directories[index]
        return (0, 0)

    def thunks(self, rva):
        """Yields each entry of a lookup table: a name or an ordinal (int)."""
        width = 8 if self.pe32_plus else 4
        flag = 1 << (width * 8 - 1)
        for i in range(MOST_ENTRIES):
            at = self.offset_of(rva + width * i)
            entry = self.u64(at) if self.pe32_plus else self.u32(at)
            if entry == 0:
                return
            if entry & flag:
                yield entry & 0xFFFF
            else:
                yield self.string_at((entry & 0x7FFFFFFF) + 2)
        raise BadImage('lookup table at RVA 0x%X does not end' % rva)

    def imports(self):
        """Returns (DLL name, [name or ordinal]) for each imported DLL."""
        rva, _ = self.directory(DIRECTORY_IMPORT)
        result = []
        if rva == 0:
            return result
        for i in range(MOST_ENTRIES):
            at = self.offset_of(rva + 20 * i)
            lookup, _, _, name, address = struct.unpack(
                '<IIIII', self.bytes_at(at, 20))
            if lookup == 0 and name == 0 and address == 0:
                return result
            result.append((self.string_at(name),
                           list(self.thunks(lookup or address))))
        raise BadImage('import directory does not end')

    def delay_imports(self):
        """Returns (DLL name, [name or ordinal]) for each delay-loaded DLL."""
        rva, _ = self.directory(DIRECTORY_DELAY_IMPORT)
        result = []
        if rva == 0:
            return result
        for i in range(MOST_ENTRIES):
            at = self.offset_of(rva + 32 * i)
            fields = struct.unpack('<8I', self.bytes_at(at, 32))
            attributes, name, names_table = fields[0], fields[1], fields[4]
            if name == 0:
                return result
            # Old linkers wrote addresses instead of RVAs (attribute bit 0).
            base = 0 if attributes & 1 else self.image_base
            result.append((self.string_at(name - base),
                           list(self.thunks(names_table - base))
                           if names_table else []))
        raise BadImage('delay import directory does not end')

    def resource_time_stamp(self):
        """The time stamp of the root resource directory; None without resources."""
        rva, _ = self.directory(DIRECTORY_RESOURCE)
        return self.u32(self.offset_of(rva) + 4) if rva else None

    def resources(self):
        """{(type, name, language): bytes}; type and name are ints or strings."""
        rva, _ = self.directory(DIRECTORY_RESOURCE)
        if rva == 0:
            return {}
        base = self.offset_of(rva)

        def entries(directory):
            named, ids = struct.unpack('<HH', self.bytes_at(base + directory + 12, 4))
            for i in range(named + ids):
                name, target = struct.unpack(
                    '<II', self.bytes_at(base + directory + 16 + 8 * i, 8))
                if name & 0x80000000:
                    at = base + (name & 0x7FFFFFFF)
                    length = self.u16(at)
                    name = self.bytes_at(at + 2, 2 * length).decode('utf-16-le')
                yield name, target

        found = {}
        for rtype, types in entries(0):
            for name, names in entries(types & 0x7FFFFFFF):
                for language, leaf in entries(names & 0x7FFFFFFF):
                    if leaf & 0x80000000:
                        raise BadImage('a fourth level in the resource tree')
                    data_rva, size = struct.unpack('<II', self.bytes_at(base + leaf, 8))
                    found[(rtype, name, language)] = self.bytes_at(self.offset_of(data_rva),
                                                                   size)
        return found
