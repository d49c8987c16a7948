"""Decodes the resources of a Windows program file: dialog templates,
version blocks and icon images, for the checks and tests of both programs.
Standard library only."""

import struct


class FormatError(Exception):
    pass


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


# The fixed part of a version block, 13 words: its fields by name, the two
# versions and the date each as its most and least significant word.
FIXED_VERSION_LENGTH = 52
FIXED_VERSION_SIGNATURE = 0xFEEF04BD


def parse_version_info(data):
    """A version block as a dict: its root key, its length, the length of its
    fixed part and, when that is 52 bytes, the fixed part's fields by name;
    the keys of its children in order; its string tables in order as (name,
    {string name: (value type, text)}); its variables in order as (name,
    tuple of 16-bit words)."""
    key, _type, value, children, end = parse_version_node(data)
    fixed = None
    if len(value) == FIXED_VERSION_LENGTH:
        words = struct.unpack('<13I', value)
        fixed = {'signature': words[0], 'structure version': words[1],
                 'file version': words[2:4], 'product version': words[4:6],
                 'flags mask': words[6], 'flags': words[7], 'operating system': words[8],
                 'file type': words[9], 'subtype': words[10], 'date': words[11:13]}
    blocks = {child[0]: child[3] for child in children}
    tables = [(table[0], {name: (value_type, text)
                          for name, value_type, text, _children, _end in table[3]})
              for table in blocks.get('StringFileInfo', [])]
    variables = [(variable[0], struct.unpack('<%dH' % (len(variable[2]) // 2), variable[2]))
                 for variable in blocks.get('VarFileInfo', [])]
    return {'key': key, 'length': end, 'fixed length': len(value), 'fixed': fixed,
            'children': [child[0] for child in children], 'string tables': tables,
            'variables': variables}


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
