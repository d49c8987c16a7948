"""A reader of administrative templates (.adm), written from the grammar that
MS-GPREG 2.2.2.1 gives in ABNF, for the statements that it describes: CLASS,
CATEGORY, POLICY with KEYNAME, EXPLAIN, VALUENAME, VALUEON, VALUEOFF,
SUPPORTED and CLIENTEXT, and PART of the types TEXT, CHECKBOX, EDITTEXT and
NUMERIC with their options, then the [strings] section. Any other statement,
and a list part (ITEMLIST, ACTIONLIST), is refused: the templates here need
none of them.

Departures from the grammar, each as the policy editors read templates:
quoted texts and the texts of the [strings] section may hold any UTF-16
character but the quotation mark and line ends (the grammar allows ASCII
only); keywords are matched without regard to letter case, as ABNF matches
its literal texts; and the editors' `#if version >= N` ... `#endif` lines are
taken before the grammar, keeping their lines for an editor of that language
version or later.

read(text, version) answers a Template; TemplateError says what and where.
"""

import re

# The language version of each editor: Windows 2000's editor reads 3, Windows
# XP's and Server 2003's 4, XP SP2's 5.
WINDOWS_2000 = 3
WINDOWS_XP = 4

# Keywords that an editor of an earlier language version does not know.
KEYWORD_VERSIONS = {'SUPPORTED': 4}

_PART_OPTIONS = {
    'TEXT': set(),
    'CHECKBOX': {'KEYNAME', 'VALUENAME', 'VALUEON', 'VALUEOFF', 'DEFCHECKED', 'CLIENTEXT'},
    'EDITTEXT': {'KEYNAME', 'VALUENAME', 'DEFAULT', 'MAXLEN', 'REQUIRED', 'EXPANDABLETEXT',
                 'OEMCONVERT', 'CLIENTEXT'},
    'NUMERIC': {'KEYNAME', 'VALUENAME', 'MIN', 'MAX', 'DEFAULT', 'SPIN', 'REQUIRED',
                'TXTCONVERT', 'CLIENTEXT'},
}
# Options that stand alone; every other takes one argument.
_FLAGS = {'DEFCHECKED', 'REQUIRED', 'EXPANDABLETEXT', 'OEMCONVERT', 'TXTCONVERT'}
_NUMBERS = {'MIN', 'MAX', 'SPIN', 'MAXLEN'}

_IF = re.compile(r'#if\s+version\s*(>=|<=|==|!=|>|<)\s*(\d+)\s*$', re.IGNORECASE)
_STRING_LINE = re.compile(r'\s*([A-Za-z0-9_]+)\s*=\s*"([^"\r\n]*)"\s*$')


class TemplateError(Exception):
    pass


class Ref:
    """A text given as !!name: its value stands in the [strings] section."""

    def __init__(self, name):
        self.name = name

    def __eq__(self, other):
        return isinstance(other, Ref) and other.name == self.name

    def __hash__(self):
        return hash(self.name)

    def __repr__(self):
        return '!!' + self.name


class Template:
    def __init__(self):
        self.classes = {}   # 'MACHINE' / 'USER' -> list of categories
        self.strings = {}   # name -> text
        self.refs = []      # every Ref met, in order


def _keep(op, number, version):
    return {'>=': version >= number, '<=': version <= number, '==': version == number,
            '!=': version != number, '>': version > number, '<': version < number}[op]


def _lines(text, version):
    """(line number, text) of the statements' lines that an editor of
    `version` reads, and the lines of the [strings] section."""
    statements = []
    strings = None
    inside = None  # the line number of the open #if
    keeping = True
    for number, line in enumerate(text.split('\r\n'), 1):
        if '\r' in line or '\n' in line:
            raise TemplateError('line %d: a line end other than CRLF' % number)
        stripped = line.strip()
        if strings is not None:
            strings.append((number, line))
            continue
        if stripped.lower() == '[strings]':
            if inside is not None:
                raise TemplateError('line %d: [strings] inside #if' % number)
            strings = []
            continue
        match = _IF.match(stripped)
        if match:
            if inside is not None:
                raise TemplateError('line %d: #if inside #if' % number)
            inside = number
            keeping = _keep(match.group(1), int(match.group(2)), version)
            continue
        if stripped.lower() == '#endif':
            if inside is None:
                raise TemplateError('line %d: #endif without #if' % number)
            inside = None
            keeping = True
            continue
        if stripped.startswith('#'):
            raise TemplateError('line %d: %s' % (number, stripped))
        if keeping:
            statements.append((number, line))
    if inside is not None:
        raise TemplateError('line %d: #if without #endif' % inside)
    if strings is None:
        raise TemplateError('no [strings] section')
    return statements, strings


def _tokens(lines):
    """(line, kind, text): kind 'quoted', 'ref' or 'word'."""
    found = []
    for number, line in lines:
        at = 0
        while at < len(line):
            c = line[at]
            if c in ' \t':
                at += 1
            elif c == ';':
                break  # a comment to the end of the line
            elif c == '"':
                end = line.find('"', at + 1)
                if end < 0:
                    raise TemplateError('line %d: a quoted text without its end' % number)
                found.append((number, 'quoted', line[at + 1:end]))
                at = end + 1
            else:
                end = at
                while end < len(line) and line[end] not in ' \t;"':
                    if not ('\x21' <= line[end] <= '\x7e'):
                        raise TemplateError('line %d: %r outside a quoted text'
                                            % (number, line[end]))
                    end += 1
                word = line[at:end]
                if word.startswith('!!'):
                    if not re.fullmatch(r'!![A-Za-z0-9_]+', word):
                        raise TemplateError('line %d: string name %s' % (number, word))
                    found.append((number, 'ref', word[2:]))
                else:
                    found.append((number, 'word', word))
                at = end
    return found


class _Parser:
    def __init__(self, tokens, version, template):
        self.tokens = tokens
        self.at = 0
        self.version = version
        self.template = template

    def peek(self):
        return self.tokens[self.at] if self.at < len(self.tokens) else (None, None, None)

    def fail(self, what):
        line, _, text = self.peek()
        if line is None:
            raise TemplateError('at the end: expected %s' % what)
        raise TemplateError('line %d: expected %s, found %r' % (line, what, text))

    def keyword(self):
        line, kind, text = self.peek()
        if kind != 'word':
            return None
        word = text.upper()
        if self.version < KEYWORD_VERSIONS.get(word, 0):
            raise TemplateError('line %d: %s is not known to language version %d'
                                % (line, word, self.version))
        return word

    def take(self, word):
        if self.keyword() != word:
            self.fail(word)
        self.at += 1

    def take_if(self, word):
        if self.keyword() == word:
            self.at += 1
            return True
        return False

    def string(self):
        """AdmString: a token, a quoted text or a string's name."""
        line, kind, text = self.peek()
        if kind is None:
            self.fail('a text')
        self.at += 1
        if kind == 'ref':
            ref = Ref(text)
            self.template.refs.append(ref)
            return ref
        return text

    def number(self):
        line, kind, text = self.peek()
        if kind != 'word' or not re.fullmatch(r'\d+', text):
            self.fail('a number')
        self.at += 1
        return int(text)

    def value(self):
        """What VALUEON and VALUEOFF write: a text, NUMERIC n or DELETE."""
        if self.take_if('NUMERIC'):
            return ('number', self.number())
        if self.take_if('DELETE'):
            return ('delete', None)
        return ('text', self.string())

    def statements(self):
        current = None
        while self.peek()[0] is not None:
            if self.take_if('CLASS'):
                kind = self.keyword()
                if kind not in ('MACHINE', 'USER'):
                    self.fail('MACHINE or USER')
                self.at += 1
                current = self.template.classes.setdefault(kind, [])
            elif self.keyword() == 'CATEGORY':
                if current is None:
                    self.fail('CLASS before CATEGORY')
                current.append(self.category())
            else:
                self.fail('CLASS or CATEGORY')

    def category(self):
        self.take('CATEGORY')
        category = {'name': self.string(), 'keyname': None, 'explain': None,
                    'categories': [], 'policies': []}
        if self.take_if('KEYNAME'):
            category['keyname'] = self.string()
        if self.take_if('EXPLAIN'):
            category['explain'] = self.string()
        while True:
            word = self.keyword()
            if word == 'CATEGORY':
                category['categories'].append(self.category())
            elif word == 'POLICY':
                category['policies'].append(self.policy(category['keyname']))
            elif word == 'END':
                break
            else:
                self.fail('CATEGORY, POLICY or END CATEGORY')
        if not category['categories'] and not category['policies']:
            self.fail('a category or a policy in the category')
        self.take('END')
        self.take('CATEGORY')
        return category

    def policy(self, keyname):
        self.take('POLICY')
        policy = {'name': self.string(), 'keyname': keyname, 'explain': None,
                  'valuename': None, 'on': None, 'off': None, 'supported': None,
                  'clientext': None, 'parts': []}
        if self.take_if('KEYNAME'):
            policy['keyname'] = self.string()
        if self.take_if('EXPLAIN'):
            policy['explain'] = self.string()
        if self.take_if('VALUENAME'):
            policy['valuename'] = self.string()
            if self.take_if('VALUEON'):
                policy['on'] = self.value()
            if self.take_if('VALUEOFF'):
                policy['off'] = self.value()
        if self.take_if('SUPPORTED'):
            policy['supported'] = self.string()
        if self.take_if('CLIENTEXT'):
            policy['clientext'] = self.string()
        while self.keyword() == 'PART':
            policy['parts'].append(self.part(policy['keyname']))
        self.take('END')
        self.take('POLICY')
        return policy

    def part(self, keyname):
        self.take('PART')
        part = {'name': self.string(), 'keyname': keyname}
        kind = self.keyword()
        if kind not in _PART_OPTIONS:
            self.fail('a part type of ' + ', '.join(sorted(_PART_OPTIONS)))
        self.at += 1
        part['type'] = kind
        while True:
            word = self.keyword()
            if word == 'END':
                break
            if word not in _PART_OPTIONS[kind]:
                self.fail('an option of a %s part or END PART' % kind)
            if word.lower() in part:
                self.fail('%s once only' % word)
            self.at += 1
            if word in _FLAGS:
                part[word.lower()] = True
            elif word in _NUMBERS or (word == 'DEFAULT' and kind == 'NUMERIC'):
                part[word.lower()] = self.number()
            elif word in ('VALUEON', 'VALUEOFF'):
                part[word.lower()] = self.value()
            else:
                part[word.lower()] = self.string()
        self.take('END')
        self.take('PART')
        if kind != 'TEXT' and 'valuename' not in part:
            self.fail('VALUENAME in the %s part' % kind)
        return part


def read(text, version):
    """The template that an editor of language `version` reads from `text`
    (the file's characters, byte-order mark removed)."""
    statements, string_lines = _lines(text, version)
    template = Template()
    _Parser(_tokens(statements), version, template).statements()
    for number, line in string_lines:
        if not line.strip() or line.lstrip().startswith(';'):
            continue
        match = _STRING_LINE.fullmatch(line)
        if not match:
            raise TemplateError('line %d: not a string definition: %r' % (number, line))
        if match.group(1) in template.strings:
            raise TemplateError('line %d: %s defined twice' % (number, match.group(1)))
        template.strings[match.group(1)] = match.group(2)
    return template


def decode(data):
    """The characters of a template file: UTF-16LE after its byte-order mark."""
    if not data.startswith(b'\xff\xfe'):
        raise TemplateError('no UTF-16LE byte-order mark')
    return data[2:].decode('utf-16-le')


def policies(template, cls):
    """Every policy of the class, with the names of its categories."""
    found = []

    def walk(categories, path):
        for category in categories:
            walk(category['categories'], path + [category['name']])
            for policy in category['policies']:
                found.append((path + [category['name']], policy))
    walk(template.classes.get(cls, []), [])
    return found


def settings(policy, enabled, percents):
    """The values that the policy writes when enabled (with `percents`, a
    value for each NUMERIC part by its value name) or disabled: a dict of value
    name to text, None for a value removed."""
    written = {}
    state = policy['on'] if enabled else policy['off']
    if state is not None:
        kind, text = state
        if kind != 'text':
            raise TemplateError('%s: a switch that is not text' % policy['valuename'])
        written[policy['valuename']] = text
    for part in policy['parts']:
        if part['type'] != 'NUMERIC':
            continue
        written[part['valuename']] = str(percents[part['valuename']]) if enabled else None
    return written
