"""Reads a 32-bit Windows program file: its resources, decoded into dialog
templates, version blocks and icon images, and the names of the DLLs it
imports. Standard library only."""

import struct

RT_ICON = 3
RT_DIALOG = 5
RT_GROUP_ICON = 14
RT_VERSION = 16
RT_MANIFEST = 24


class FormatError(Exception):
    pass


class ProgramFile:
    def __init__(self, path):
        with open(path, 'rb') as f:
            self.data = f.read()
        data = self.data
        if data[:2] != b'MZ':
            raise FormatError('no MZ header')
        pe = struct.unpack_from('<I', data, 0x3C)[0]
        if data[pe:pe + 4] != b'PE\0\0':
            raise FormatError('no PE signature')
        sections, optional_size = struct.unpack_from('<2xH12xH', data, pe + 4)
        optional = pe + 24
        if struct.unpack_from('<H', data, optional)[0] != 0x10B:
            raise FormatError('not a 32-bit program file')
        self.directories = [struct.unpack_from('<II', data, optional + 96 + 8 * i)
                            for i in range(16)]
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            name, vsize, vaddr, rsize, raw = struct.unpack_from('<8sIIII', data, table + 40 * i)
            self.sections.append((name.rstrip(b'\0').decode('ascii', 'replace'),
                                  vaddr, max(vsize, rsize), raw))

    def offset(self, rva):
        for _name, vaddr, size, raw in self.sections:
            if vaddr <= rva < vaddr + size:
                return raw + rva - vaddr
        raise FormatError('address 0x%x lies in no section' % rva)

    def imported_dlls(self):
        rva, _size = self.directories[1]
        names = []
        if rva == 0:
            return names
        at = self.offset(rva)
        while True:
            descriptor = struct.unpack_from('<5I', self.data, at)
            if descriptor == (0, 0, 0, 0, 0):
                return names
            start = self.offset(descriptor[3])
            names.append(self.data[start:self.data.index(b'\0', start)].decode('ascii'))
            at += 20

    def resources(self):
        """{(type, name, language): bytes}; type and name are ints or strings."""
        rva, _size = self.directories[2]
        if rva == 0:
            return {}
        base = self.offset(rva)
        data = self.data

        def entries(directory):
            named, ids = struct.unpack_from('<12xHH', data, base + directory)
            for i in range(named + ids):
                name, target = struct.unpack_from('<II', data, base + directory + 16 + 8 * i)
                if name & 0x80000000:
                    at = base + (name & 0x7FFFFFFF)
                    length = struct.unpack_from('<H', data, at)[0]
                    name = data[at + 2:at + 2 + 2 * length].decode('utf-16-le')
                yield name, target

        found = {}
        for rtype, types in entries(0):
            for name, names in entries(types & 0x7FFFFFFF):
                for language, leaf in entries(names & 0x7FFFFFFF):
                    if leaf & 0x80000000:
                        raise FormatError('a fourth level in the resource tree')
                    data_rva, size = struct.unpack_from('<II', data, base + leaf)
                    start = self.offset(data_rva)
                    found[(rtype, name, language)] = data[start:start + size]
        return found


class Reader:
    """Little-endian reader over a resource's bytes."""

    def __init__(self, data, at=0):
        self.data = data
        self.at = at

    def take(self, fmt):
        values = struct.unpack_from('<' + fmt, self.data, self.at)
        self.at += struct.calcsize('<' + fmt)
        return values if len(values) > 1 else values[0]

    def align(self, boundary=4):
        self.at = (self.at + boundary - 1) // boundary * boundary

    def text(self):
        end = self.at
        while self.data[end:end + 2] != b'\0\0':
            end += 2
        value = self.data[self.at:end].decode('utf-16-le')
        self.at = end + 2
        return value

    def text_or_ordinal(self):
        """None for an empty field, an int for an ordinal, else the text."""
        first = struct.unpack_from('<H', self.data, self.at)[0]
        if first == 0x0000:
            self.at += 2
            return None
        if first == 0xFFFF:
            self.at += 2
            return self.take('H')
        return self.text()


DS_SETFONT = 0x40
DS_SHELLFONT = 0x48


def parse_dialog_ex(data):
    """A DLGTEMPLATEEX as a dict, its controls under 'controls'."""
    r = Reader(data)
    dialog = {}
    dialog['version'], dialog['signature'] = r.take('HH')
    if dialog['signature'] != 0xFFFF:
        raise FormatError('not an extended dialog template')
    dialog['help'], dialog['exstyle'], dialog['style'] = r.take('III')
    count = r.take('H')
    dialog['rect'] = r.take('hhhh')
    dialog['menu'] = r.text_or_ordinal()
    dialog['class'] = r.text_or_ordinal()
    dialog['title'] = r.text()
    if dialog['style'] & DS_SETFONT:
        dialog['points'], dialog['weight'], dialog['italic'], dialog['charset'] = r.take('HHBB')
        dialog['face'] = r.text()
    controls = []
    for _ in range(count):
        r.align()
        control = {}
        control['help'], control['exstyle'], control['style'] = r.take('III')
        control['rect'] = r.take('hhhh')
        control['id'] = r.take('I')
        control['class'] = r.text_or_ordinal()
        control['text'] = r.text_or_ordinal()
        extra = r.take('H')
        control['extra'] = data[r.at:r.at + extra]
        r.at += extra
        controls.append(control)
    dialog['controls'] = controls
    dialog['trailing'] = len(data) - r.at
    return dialog


def parse_version_node(data, at=0):
    """One node of a version block: (key, type, value, children, end)."""
    r = Reader(data, at)
    length, value_length, value_type = r.take('HHH')
    end = at + length
    key = r.text()
    r.align()
    if value_type == 1:
        value = data[r.at:r.at + 2 * value_length].decode('utf-16-le')
        r.at += 2 * value_length
    else:
        value = data[r.at:r.at + value_length]
        r.at += value_length
    children = []
    r.align()
    while r.at < end:
        child = parse_version_node(data, r.at)
        children.append(child)
        r.at = child[4]
        r.align()
    return key, value_type, value, children, end


def parse_group_icon(data):
    reserved, kind, count = struct.unpack_from('<HHH', data, 0)
    entries = []
    for i in range(count):
        width, height, colours, zero, planes, bits, size, ident = struct.unpack_from(
            '<BBBBHHIH', data, 6 + 14 * i)
        entries.append({'width': width, 'height': height, 'colours': colours, 'reserved': zero,
                        'planes': planes, 'bits': bits, 'size': size, 'id': ident})
    return {'reserved': reserved, 'type': kind, 'entries': entries,
            'trailing': len(data) - 6 - 14 * count}


def parse_icon_image(data):
    """A 32-bit icon image: its header fields, its rows top to bottom of
    (r, g, b, a), and its mask rows top to bottom (True: transparent)."""
    (size, width, height, planes, bits, compression, image_size,
     _xppm, _yppm, used, important) = struct.unpack_from('<IiiHHIIiiII', data, 0)
    header = {'size': size, 'width': width, 'height': height, 'planes': planes, 'bits': bits,
              'compression': compression, 'image_size': image_size, 'colours_used': used,
              'colours_important': important}
    rows = abs(height) // 2
    pixels = []
    mask = []
    if bits == 32 and compression == 0 and size == 40:
        stride = width * 4
        mask_stride = (width + 31) // 32 * 4
        colour_at = 40
        mask_at = colour_at + stride * rows
        header['expected_length'] = mask_at + mask_stride * rows
        for y in range(rows):
            row = data[colour_at + stride * y:colour_at + stride * (y + 1)]
            pixels.append([(row[4 * x + 2], row[4 * x + 1], row[4 * x], row[4 * x + 3])
                           for x in range(width)])
            bits_row = data[mask_at + mask_stride * y:mask_at + mask_stride * (y + 1)]
            mask.append([bool(bits_row[x // 8] & (0x80 >> (x % 8))) for x in range(width)])
        pixels.reverse()
        mask.reverse()
    return header, pixels, mask
