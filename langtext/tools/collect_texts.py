#!/usr/bin/env python3
"""Collects the interface texts that design documents quote by TextNumber.

Usage:
    collect_texts.py [--data texts.tsv] [--quoted quoted_numbers.txt]
                     [--report] DOCUMENT...

Every DOCUMENT (a Markdown file or a folder of them) is scanned for a text
number that is quoted together with its English wording, in the forms the
documents use:

    | 12283 | "Please be patient, ..." |        table cell, text in a later cell
    text 185 "To activate ..."                running text
    message 13028 "'Attempt to write ...'"    message
    (12020 "Copy")                            tooltip lists
    "Indexfield" (text 13265)                 wording first, number after
    the text of 89 and the text of 13250 on two lines: "A" CR LF "B"
    message 89 + 13250 ("A" / "B")            two texts in one message
    text 260 & "|" & text 255, that is "A" followed by "|" and "B"
    185 returns the German text "..."         a translation

A table whose header names the languages (German, English, French, ...) gives
all its columns. A bare mention ("message 13028") without wording still
counts as quoted when some other place gives its wording.

The English wording goes into column 1 and, unless a document gives the
second text set's own wording ("X" against "Y"), into column 6 as well. Other
columns of the data file keep what is there, so translations written by hand
survive a new run. Numbers no document quotes get "x" in every column, the
empty rows stay empty.

--report prints every number whose quotations disagree, the mentions without
wording, and the numbers that appear near a text keyword but were not taken.
"""

from __future__ import annotations

import argparse
import collections
import re
import sys
from pathlib import Path

RANGES = [
    (1, 102), (150, 508), (10002, 10007), (10257, 10262), (10512, 10524),
    (10640, 10651), (10770, 10771), (11024, 11054), (11115, 11123),
    (12000, 13419),
]
NULL_NUMBERS = {10258, 10259, 10260, 11033}
COLUMNS = 9
ENGLISH, ENGLISH2 = 1, 6
NULL_MARK = "\\N"

LANGUAGE_HEADERS = {
    "german": 0, "english": 1, "french": 2, "japanese": 3,
    "chinese trad.": 4, "chinese traditional": 4, "chinese simpl.": 5,
    "chinese simplified": 5, "english set 2": 6, "english, second text set": 6,
    "swedish": 7, "dutch": 8,
}


def all_numbers():
    for lo, hi in RANGES:
        yield from range(lo, hi + 1)


def valid(n: int) -> bool:
    return any(lo <= n <= hi for lo, hi in RANGES)


# ---------------------------------------------------------------- quotations

def read_quoted(line: str, start: int) -> tuple[str, int] | None:
    """Reads the quotation that opens at line[start] == '"'.

    Quotes may nest one level ("In "count" fields ..."): a quote directly
    followed by a letter or digit opens an inner quotation, and the next quote
    after it closes that one. Returns the text and the index after the
    closing quote.
    """
    assert line[start] == '"'
    i = start + 1
    inner = False
    while True:
        j = line.find('"', i)
        if j < 0:
            return None
        nxt = line[j + 1] if j + 1 < len(line) else ""
        if inner:
            inner = False
            i = j + 1
            continue
        if nxt.isalnum() or nxt in "&'/(":
            # "&Print" style: a quote that continues a word opens an inner one
            # only when the text so far ends in a blank.
            if j > start + 1 and line[j - 1] == " ":
                inner = True
                i = j + 1
                continue
        return line[start + 1:j], j + 1


# Words that, right before a number, say that it is a text number.
KEYWORD = (r"(?:\b(?:[Tt]exts?|[Mm]essages?|TextNumbers?|Tag|[Tt]ooltips?|[Cc]aptions?|"
           r"[Qq]uestion|[Tt]itle|[Hh]eadings?|[Ll]abel)(?: texts?)?|`?Get_Text`?(?: of|\())\s*$")
# Words that, right before a small number, make it something else: an index,
# a code, a width, a list entry.
NOT_TEXT = re.compile(
    r"(?:\b(?:entry|character|[Cc]ode|column|width|index|cell|bytes?|key|bit|"
    r"value|row|page|level|mode|style|element|item|size|slot|length|position|"
    r"field|offset|type|version|\w*[Ll]anguage(?:Number)?`?|count|Index)"
    r"|m_\w+`?\s*\(?)\s*$")
LANGUAGE_BEFORE = re.compile(
    r"\b(?P<lang>German|English|French|Dutch|Swedish)\s+text\s+of\s+(?:TextNumber\s+)?$")
NUMBER = re.compile(r"(?<![\d.,\-])(?P<num>\d{1,5})(?![\d]|[.,]\d|-\d)")
AFTER_NUMBER = re.compile(r'\)?(?:\s*,)?\s*\(?(?=")')
TEXT_THEN_NUMBER = re.compile(r'"\s*\((?:text|message|TextNumber)\s+(?P<num>\d{1,5})\)')
BARE_MENTION = re.compile(
    r"(?<!status )\b(?:[Tt]exts?|[Mm]essages?|TextNumbers?|[Qq]uestion|Get_Text`?(?: of|\())\s*(?P<num>\d{1,5})\b(?![\d.]\d)")
PAIR = re.compile(
    r'(?P<a>\d{1,5}) \+ (?P<b>\d{1,5}) \("(?P<ta>[^"]*)" / "(?P<tb>[^"]*)"\)')
JOINED = re.compile(
    r'text (?P<a>\d{1,5}) & "(?P<sep>[^"]*)" & text (?P<b>\d{1,5}), that is '
    r'"(?P<ta>[^"]*)" followed by "(?P=sep)" and "(?P<tb>[^"]*)"')
TWO_TEXTS = re.compile(
    r'text of (?P<a>\d{1,5}) and the text of (?P<b>\d{1,5})[^"]*?:\s*'
    r'"(?P<ta>[^"]*)"\s*CR LF\s*"(?P<tb>[^"]*)"')
IN_LANGUAGE = re.compile(
    r'\b(?P<num>\d{1,5})\s+returns the (?P<lang>German|French|Dutch|Swedish) '
    r'text "(?P<text>[^"]+)"')
AGAINST = re.compile(
    r'(?P<num>\d{4,5}) "(?P<uk>[^"]+)" against "(?P<us>[^"]+)"')
TEXT_HEADER = re.compile(r"text|tag|caption|tooltip|message|title|heading", re.I)


class Quote:
    __slots__ = ("number", "text", "where", "kind")

    def __init__(self, number, text, where, kind):
        self.number, self.text, self.where, self.kind = number, text, where, kind


def is_table_row(line: str) -> bool:
    return line.lstrip().startswith("|")


def table_header(lines: list[str], index: int) -> list[str] | None:
    """The header cells of the Markdown table that holds lines[index]."""
    i = index
    while i > 0 and is_table_row(lines[i - 1]):
        i -= 1
    if i + 1 < len(lines) and re.match(r"\s*\|[\s|:-]+\|\s*$", lines[i + 1]):
        return [text for text, _ in split_cells(lines[i])]
    return None


def split_cells(line: str) -> list[tuple[str, int]]:
    """The cells of a table row with the offset where each one starts."""
    cells = []
    in_quote = in_code = False
    start = line.index("|") + 1
    for i in range(start, len(line)):
        ch = line[i]
        if ch == '"':
            in_quote = not in_quote
        elif ch == "`":
            in_code = not in_code
        elif ch == "|" and not in_quote and not in_code:
            cells.append((line[start:i], start))
            start = i + 1
    if line[start:].strip():
        cells.append((line[start:], start))
    return [(text.strip(), offset + len(text) - len(text.lstrip())) for text, offset in cells]


def unquote_cell(cell: str) -> str | None:
    cell = cell.strip()
    if cell == "NULL":
        return None
    if len(cell) >= 2 and cell[0] == '"' and cell[-1] == '"':
        return cell[1:-1]
    return cell


def language_table(header: list[str]) -> dict[int, int] | None:
    columns = {}
    for idx, name in enumerate(header):
        key = re.sub(r"\s*\(col \d\)", "", name).strip().lower()
        if key in LANGUAGE_HEADERS:
            columns[idx] = LANGUAGE_HEADERS[key]
    return columns if len(columns) >= 3 else None


class Collection:
    def __init__(self):
        self.quotes: list[Quote] = []
        self.translations: dict[int, dict[int, str | None]] = {}
        self.mentions: dict[int, list[str]] = {}
        self.us_forms: dict[int, tuple[str, str, str]] = {}
        self.rejected: list[tuple[int, str, str]] = []

    def add(self, number, text, where, kind):
        if valid(number):
            self.quotes.append(Quote(number, text, where, kind))

    def translate(self, number, column, text):
        if valid(number):
            self.translations.setdefault(number, {})[column] = text


def scan_table_row(line, header, where, found: Collection, used: list[range]):
    cells = split_cells(line)
    langs = language_table(header)
    if langs:
        if cells and cells[0][0].isdigit():
            number = int(cells[0][0])
            for idx, col in langs.items():
                if idx < len(cells):
                    found.translate(number, col, unquote_cell(cells[idx][0]))
            english = found.translations.get(number, {}).get(ENGLISH)
            if english is not None:
                found.add(number, english, where, "language table")
        used.append(range(0, len(line)))
        return
    # A cell that holds only a text number, its wording in the next cell.
    for i, (text, offset) in enumerate(cells[:-1]):
        if not text.isdigit():
            continue
        number = int(text)
        head = header[i] if i < len(header) else ""
        if not valid(number) or not (number >= 10000 or TEXT_HEADER.search(head)):
            continue
        nxt, nxt_offset = cells[i + 1]
        if nxt.startswith('"'):
            parsed = read_quoted(line, nxt_offset)
            if parsed:
                found.add(number, parsed[0], where, "table")
                used.append(range(offset, parsed[1]))


def scan_line(line, where, found: Collection, used: list[range]):
    def free(pos):
        return not any(pos in r for r in used)

    for m in AGAINST.finditer(line):
        found.us_forms[int(m["num"])] = (m["uk"], m["us"], where)
    for m in IN_LANGUAGE.finditer(line):
        found.translate(int(m["num"]), LANGUAGE_HEADERS[m["lang"].lower()], m["text"])
    for pattern in (PAIR, TWO_TEXTS, JOINED):
        for m in pattern.finditer(line):
            found.add(int(m["a"]), m["ta"], where, "pair")
            found.add(int(m["b"]), m["tb"], where, "pair")
            used.append(range(m.start(), m.end()))

    last_end = -1
    for m in NUMBER.finditer(line):
        number = int(m["num"])
        if not valid(number) or not free(m.start()):
            continue
        follow = AFTER_NUMBER.match(line, m.end())
        if not follow:
            continue
        before = line[max(0, m.start() - 40):m.start()]
        lang = LANGUAGE_BEFORE.search(before)
        parsed = read_quoted(line, follow.end())
        if parsed is None:
            continue
        text, end = parsed
        if lang:
            found.translate(number, LANGUAGE_HEADERS[lang["lang"].lower()], text)
            used.append(range(m.start(), end))
            continue
        if follow.group(0).startswith(")") and not re.search(r"`?Get_Text`?\($", before):
            continue
        keyword = re.search(KEYWORD, before)
        accepted = bool(keyword) or number >= 10000
        if not accepted and not NOT_TEXT.search(before):
            accepted = bool(re.search(r'(?:\(|^\|?|\||:|`men_\w+`)\s*$', before)
                            or (last_end >= 0 and re.match(r"\)?(?:,| and)\s*$", line[last_end:m.start()])))
        if not accepted:
            found.rejected.append((number, where, line[max(0, m.start() - 50):end + 10]))
            continue
        found.add(number, text, where, "keyword" if keyword else "number")
        used.append(range(m.start(), end))
        last_end = end

    for m in TEXT_THEN_NUMBER.finditer(line):
        head = line[:m.start() + 1]
        open_at = head.rfind('"', 0, len(head) - 1)
        if open_at >= 0:
            found.add(int(m["num"]), head[open_at + 1:-1], where, "number after")

    for m in BARE_MENTION.finditer(line):
        found.mentions.setdefault(int(m["num"]), []).append(where)


def scan(path: Path, found: Collection):
    lines = path.read_text(encoding="utf-8").splitlines()
    for ln, line in enumerate(lines):
        where = f"{path.name}:{ln + 1}"
        used: list[range] = []
        if is_table_row(line):
            header = table_header(lines, ln)
            if header is not None:
                scan_table_row(line, header, where, found, used)
        scan_line(line, where, found, used)


def choose(quotes: list[Quote]) -> str:
    """The wording to keep when quotations of one number differ.

    A table of all languages wins; otherwise the wording given most often; on
    a tie the one quoted where the text is used (a caption or message, with
    its number) and then the one with the "&" access key and the longer one
    (final punctuation that a shortened mention drops). --report lists every
    such choice so that it can be checked by hand.
    """
    counts = collections.Counter(q.text for q in quotes)
    kinds = {}
    for q in quotes:
        kinds.setdefault(q.text, set()).add(q.kind)

    def rank(text):
        return (("language table" in kinds[text]),
                counts[text],
                ("keyword" in kinds[text] or "number" in kinds[text]),
                ("&" in text),
                len(text))

    return max(counts, key=rank)


# ---------------------------------------------------------------- data file

def escape(text: str | None) -> str:
    if text is None:
        return NULL_MARK
    return (text.replace("\\", "\\\\").replace("\t", "\\t")
            .replace("\n", "\\n").replace("\r", "\\r"))


def unescape(field: str) -> str | None:
    if field == NULL_MARK:
        return None
    out, i = [], 0
    while i < len(field):
        ch = field[i]
        if ch == "\\" and i + 1 < len(field):
            nxt = field[i + 1]
            out.append({"\\": "\\", "t": "\t", "n": "\n", "r": "\r"}.get(nxt, "\\" + nxt))
            i += 2
        else:
            out.append(ch)
            i += 1
    return "".join(out)


HEADER_COMMENT = """\
# Interface texts of the language library: one row per TextNumber, then nine
# columns: German, English (UK), French, Japanese, Chinese (traditional),
# Chinese (simplified), English (second set, US forms), Swedish, Dutch.
# UTF-8, tab-separated; \\N is an empty cell (no text), \\t \\n \\r \\\\ are escapes.
# "x" marks a text that has no translation in that language.
# The build converts every column to its code page (1252, 932, 950, 936).
"""


QUOTED_COMMENT = """\
# Text numbers that the design documents quote with their English wording,
# written by tools/collect_texts.py. After a number: the columns (0-8) that
# the documents themselves give as "x", which keep "x".
"""


def read_data(path: Path) -> dict[int, list[str | None]]:
    rows = {}
    if not path.exists():
        return rows
    for line in path.read_text(encoding="utf-8").splitlines():
        if not line or line.startswith("#"):
            continue
        fields = line.split("\t")
        if len(fields) != COLUMNS + 1:
            sys.exit(f"{path}: bad row: {line!r}")
        rows[int(fields[0])] = [unescape(f) for f in fields[1:]]
    return rows


def write_data(path: Path, rows: dict[int, list[str | None]]):
    out = [HEADER_COMMENT.rstrip("\n")]
    for number in all_numbers():
        cells = rows[number]
        out.append("\t".join([str(number)] + [escape(c) for c in cells]))
    path.write_text("\n".join(out) + "\n", encoding="utf-8")


# ---------------------------------------------------------------- main

def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("documents", nargs="+", type=Path)
    ap.add_argument("--data", type=Path)
    ap.add_argument("--quoted", type=Path)
    ap.add_argument("--report", action="store_true")
    ap.add_argument("--dump", action="store_true",
                    help="print every quotation found, one a line")
    args = ap.parse_args()

    files = []
    for doc in args.documents:
        files.extend(sorted(doc.glob("*.md")) if doc.is_dir() else [doc])

    found = Collection()
    for f in files:
        scan(f, found)
    quotes, translations, mentions, us_forms = (
        found.quotes, found.translations, found.mentions, found.us_forms)

    if args.dump:
        for q in sorted(quotes, key=lambda q: q.number):
            print(f"{q.number}\t{q.kind}\t{q.where}\t{q.text}")

    by_number = collections.defaultdict(list)
    for q in quotes:
        by_number[q.number].append(q)
    for n in NULL_NUMBERS:
        by_number.pop(n, None)
    # A free row is quoted as "x" in English: it has no text to translate.
    for n in [n for n, qs in by_number.items() if all(q.text == "x" for q in qs)]:
        del by_number[n]

    chosen = {}
    conflicts = []
    for number, qs in sorted(by_number.items()):
        text = choose(qs)
        chosen[number] = text
        if len({q.text for q in qs}) > 1:
            conflicts.append((number, text, qs))

    if args.report:
        for number, text, qs in conflicts:
            print(f"CONFLICT {number}: kept {text!r}")
            for q in qs:
                print(f"    {q.where:18} {q.kind:14} {q.text!r}")
        for number, places in sorted(mentions.items()):
            if number not in chosen and number not in NULL_NUMBERS:
                print(f"NO WORDING {number}: {', '.join(sorted(set(places)))}")
        for number, where, context in found.rejected:
            print(f"NOT TAKEN {number} {where}: ...{context}...")
        print(f"{len(chosen)} numbers quoted with wording", file=sys.stderr)

    if args.quoted:
        # Each quoted number, then the columns that a document gives as "x"
        # (no translation in that language), which stay "x".
        lines = []
        for n in sorted(chosen):
            untranslated = sorted(c for c, t in translations.get(n, {}).items() if t == "x")
            lines.append("\t".join([str(n)] + [str(c) for c in untranslated]) + "\n")
        args.quoted.write_text(QUOTED_COMMENT + "".join(lines), encoding="utf-8")

    if args.data:
        rows = read_data(args.data)
        for number in all_numbers():
            if number in NULL_NUMBERS:
                rows[number] = [None] * COLUMNS
                continue
            if number not in chosen:
                rows[number] = ["x"] * COLUMNS
                continue
            cells = rows.get(number)
            if cells is None or any(c is None for c in cells):
                cells = ["x"] * COLUMNS
            english = chosen[number]
            cells[ENGLISH] = english
            cells[ENGLISH2] = english
            if number in us_forms:
                uk, us, _ = us_forms[number]
                if uk == english:
                    cells[ENGLISH2] = us
            for col, text in translations.get(number, {}).items():
                if col != ENGLISH:
                    cells[col] = text
            rows[number] = cells
        write_data(args.data, rows)


if __name__ == "__main__":
    main()
