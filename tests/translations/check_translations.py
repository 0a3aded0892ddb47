#!/usr/bin/env python3
"""Checks the translation maps against the texts of the sources.

Every visible text is written in the code as its simplified-Chinese source
text and looked up by it, so a text without a key shows in Chinese in every
other language, and a key that no text uses is dead weight that drifts.

  check_translations.py <source root> [--list-missing]

Fails on:
  - a Chinese text of src/ that has no key in en_US and ko_KR, unless it goes
    to the log (recognised by its call) or is listed in not_shown.txt;
  - a literal handed straight to a toast, dialog or label without translate;
  - a key of the en_US or ko_KR map that no source text uses (keys built at
    run time are recognised below);
  - an en_US or ko_KR translation written in Chinese;
  - en_US and ko_KR holding different keys, or a zh_TW override of no key.
"""
import json
import os
import re
import sys

HAN = re.compile(r'[\u3400-\u9fff]')

# Comments, raw string literals, string literals, character literals.
TOKEN = re.compile(
    r'//[^\n]*'
    r'|/\*.*?\*/'
    r'|(?:u8|u|U|L)?R"(?P<delim>[^(\s]*)\((?P<raw>.*?)\)(?P=delim)"'
    r'|(?:u8|u|U|L)?"(?P<text>(?:[^"\\\n]|\\.)*)"'
    r"|'(?:[^'\\\n]|\\.)*'",
    re.S)
ESCAPES = {'n': '\n', 't': '\t', 'r': '\r', '"': '"', "'": "'", '\\': '\\'}

# Calls whose texts only reach the log file or the developer's console.
LOG_CALLS = {'logInfo', 'logError', 'logErrors', 'qWarning', 'qDebug', 'qInfo', 'qCritical', 'qFatal', 'log'}
# Failures of the program's own state, never shown as they stand: their
# catchers log them and show a fixed text of their own.
INTERNAL_ERRORS = {'StateError', 'TypeError', 'FormatError', 'ArgumentError', 'SqlError', 'runtime_error',
                   'logic_error', 'invalid_argument'}
# Names of objects and properties, read by tests and style sheets.
NAME_CALLS = {'setObjectName', 'setProperty', 'property', 'findChild', 'findChildren'}
# Calls that put their text argument on screen as it stands.
DISPLAY_CALLS = {'showToast', 'showLongToast', 'showSuccessToast', 'showLoading', 'showTipDialog',
                 'showAlertDialog', 'showConfirmDialog', 'setText', 'setPlaceholderText', 'setToolTip',
                 'setWindowTitle', 'QLabel', 'QPushButton'}
TRANSLATE_CALLS = {'translate', 'translateArgs', 'translateCount'}
# Wrappers that make a literal a QString without changing it.
LITERAL_WRAPPERS = {'QStringLiteral', 'QString', 'QLatin1String', 'QStringView', 'fromUtf8', 'u'}

# A literal that is compared with, not looked up: key == QStringLiteral("…").
COMPARED = re.compile(r'(==|!=)\s*(QStringLiteral\s*\(\s*|QLatin1String\s*\(\s*)?$')
IDENTIFIER_BEFORE = re.compile(r'([A-Za-z_][A-Za-z0-9_]*)\s*$')


def unescape(text):
    return re.sub(r'\\(.)', lambda m: ESCAPES.get(m.group(1), '\\' + m.group(1)), text)


class Literal:
    def __init__(self, path, line, text, calls, statement):
        self.path = path
        self.line = line
        self.text = text
        # The calls the literal is an argument of, innermost first (wrappers
        # such as QStringLiteral left out).
        self.calls = calls
        # The statement's text before the literal, for streams and throws.
        self.statement = statement

    def where(self):
        return f'{self.path}:{self.line}'


def enclosing_calls(code, start):
    """Names of the calls whose parentheses are open at `start`, innermost
    first; stops at the statement's start."""
    calls = []
    depth = 0
    index = start - 1
    while index >= 0:
        char = code[index]
        if char == ')':
            depth += 1
        elif char == '(':
            if depth == 0:
                found = IDENTIFIER_BEFORE.search(code[max(0, index - 80):index])
                name = found.group(1) if found else ''
                if name not in LITERAL_WRAPPERS:
                    calls.append(name)
            else:
                depth -= 1
        elif char in ';{}' and depth == 0:
            break
        index -= 1
    return calls, code[index + 1:start]


def blank_out(source):
    """The source with comments and literals replaced by spaces (lines kept),
    and the literals found: (start, end, text), adjacent ones joined."""
    code = list(source)
    found = []
    for match in TOKEN.finditer(source):
        token = match.group(0)
        for index in range(match.start(), match.end()):
            if code[index] != '\n':
                code[index] = ' '
        if token.startswith(('//', '/*', "'")):
            continue
        text = match.group('raw') if match.group('raw') is not None else unescape(match.group('text'))
        if found and source[found[-1][1]:match.start()].strip() == '':
            start, _, joined = found[-1]
            found[-1] = (start, match.end(), joined + text)
        else:
            found.append((match.start(), match.end(), text))
    # A literal keeps its position as a marker for the call search.
    for start, _, _ in found:
        code[start] = '"'
    return ''.join(code), found


def source_literals(root):
    literals = []
    for folder, _, files in os.walk(os.path.join(root, 'src')):
        for name in sorted(files):
            if not name.endswith(('.cpp', '.h')):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding='utf-8') as file:
                source = file.read()
            code, found = blank_out(source)
            relative = os.path.relpath(path, root)
            for start, _, text in found:
                calls, statement = enclosing_calls(code, start)
                literals.append(Literal(relative, source.count('\n', 0, start) + 1, text, calls, statement))
    return literals


def goes_to_log(literal):
    if any(call in LOG_CALLS for call in literal.calls):
        return True
    # Streams: qWarning() << "…", FileLogger::instance().log(…).
    return re.search(r'\b(qWarning|qDebug|qInfo|qCritical)\s*\(\s*\)', literal.statement) is not None


def not_displayed_by_call(literal):
    if goes_to_log(literal):
        return True
    if any(call in INTERNAL_ERRORS or call in NAME_CALLS for call in literal.calls):
        return True
    return False


def read_map(path):
    with open(path, encoding='utf-8') as file:
        return json.load(file)


def read_list(path):
    """Texts of a list file: one per line, "\\n" for a line break; lines
    starting with '#' are comments."""
    texts = set()
    with open(path, encoding='utf-8') as file:
        for line in file:
            line = line.rstrip('\n')
            if not line or line.startswith('#'):
                continue
            texts.add(line.replace('\\n', '\n'))
    return texts


def runtime_keys(source_texts):
    """Keys the code builds at run time rather than writing them out."""
    keys = set()
    # Singular forms: the key of a count text followed by "#one".
    keys |= {text + '#one' for text in source_texts}
    # The sexagenary years of the lunar calendar: a stem and a branch.
    stems = '甲乙丙丁戊己庚辛壬癸'
    branches = '子丑寅卯辰巳午未申酉戌亥'
    keys |= {stems[n % 10] + branches[n % 12] for n in range(60)}
    return keys


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    root = sys.argv[1]
    list_missing = '--list-missing' in sys.argv
    here = os.path.dirname(os.path.abspath(__file__))
    maps = os.path.join(root, 'src', 'resources', 'translations')
    english = read_map(os.path.join(maps, 'en_US.json'))
    korean = read_map(os.path.join(maps, 'ko_KR.json'))
    festivals = read_map(os.path.join(maps, 'festival_en_US.json'))
    korean_festivals = read_map(os.path.join(maps, 'festival_ko_KR.json'))
    overrides = read_map(os.path.join(maps, 'zh_TW_overrides.json'))
    not_shown = read_list(os.path.join(here, 'not_shown.txt'))
    kept = read_list(os.path.join(here, 'kept_keys.txt'))

    literals = source_literals(root)
    source_texts = {literal.text for literal in literals}
    failures = []

    # Shown texts have their keys.
    missing = {}
    for literal in literals:
        text = literal.text
        if text in english or text in festivals:
            continue
        # Every Chinese text, and whatever else is looked up by its literal.
        looked_up = literal.calls and literal.calls[0] in TRANSLATE_CALLS and not COMPARED.search(literal.statement)
        if not HAN.search(text) and not looked_up:
            continue
        if not looked_up and (not_displayed_by_call(literal) or text in not_shown):
            continue
        missing.setdefault(text, literal)
    for text, literal in sorted(missing.items(), key=lambda item: item[1].where()):
        failures.append(f'{literal.where()}: no translation of {json.dumps(text, ensure_ascii=False)}')
    if list_missing:
        for text in sorted(missing, key=lambda text: missing[text].where()):
            print(json.dumps(text, ensure_ascii=False))
        return 0

    # Literals shown as they stand.
    for literal in literals:
        if HAN.search(literal.text) and literal.calls and literal.calls[0] in DISPLAY_CALLS \
                and literal.text not in not_shown:
            failures.append(f'{literal.where()}: {literal.calls[0]} shows {json.dumps(literal.text, ensure_ascii=False)}'
                            ' untranslated')

    # Texts listed as not shown that the sources no longer hold.
    for text in sorted(not_shown - source_texts):
        failures.append(f'not_shown.txt lists {json.dumps(text, ensure_ascii=False)}, which no source holds')

    for text in sorted(not_shown & (set(english) | set(festivals))):
        failures.append(f'not_shown.txt lists {json.dumps(text, ensure_ascii=False)}, which has a translation')

    # A translation that is still Chinese shows Chinese; the festival maps
    # come after the base maps and replace their values.
    for name, table, festival in (('en_US', english, festivals), ('ko_KR', korean, korean_festivals)):
        for key, value in {**table, **festival}.items():
            if HAN.search(value):
                failures.append(f'{name}: the translation of {json.dumps(key, ensure_ascii=False)} is Chinese')

    # No stale keys.
    used = source_texts | runtime_keys(source_texts) | kept
    for name, table in (('en_US', english), ('ko_KR', korean)):
        for key in table:
            if key not in used:
                failures.append(f'{name}.json: no source text uses the key {json.dumps(key, ensure_ascii=False)}')
    for key in sorted(set(english) ^ set(korean)):
        holder = 'en_US' if key in english else 'ko_KR'
        failures.append(f'only {holder}.json holds {json.dumps(key, ensure_ascii=False)}')
    for key in overrides:
        if key not in english:
            failures.append(f'zh_TW_overrides.json: {json.dumps(key, ensure_ascii=False)} is no key of en_US.json')

    for failure in failures:
        print(failure)
    print(f'{len(literals)} literals, {len(english)} keys: {len(failures)} problems')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
