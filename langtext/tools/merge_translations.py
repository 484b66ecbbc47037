#!/usr/bin/env python3
"""Writes translations into the interface text source.

Usage:
    merge_translations.py --data texts.tsv BATCH.tsv...

A batch line holds a text number and seven texts, tab-separated, in this
order: German, French, Japanese, Chinese (traditional), Chinese (simplified),
Swedish, Dutch. "-" leaves a cell as it is; "x" marks a text without
translation. Lines starting with "#" are comments. The English columns are
never touched (the collection tool owns them), and a number whose English
text is "x" is refused: nothing would be translated.
"""

from __future__ import annotations

import argparse
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import collect_texts  # noqa: E402  (same folder)

BATCH_COLUMNS = [0, 2, 3, 4, 5, 7, 8]


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--data", type=Path, required=True)
    ap.add_argument("batches", nargs="+", type=Path)
    args = ap.parse_args()

    rows = collect_texts.read_data(args.data)
    if not rows:
        sys.exit(f"{args.data}: no rows; run collect_texts.py first")
    errors = []
    changed = 0
    for batch in args.batches:
        for ln, line in enumerate(batch.read_text(encoding="utf-8").splitlines(), 1):
            if not line.strip() or line.startswith("#"):
                continue
            fields = line.split("\t")
            where = f"{batch}:{ln}"
            if len(fields) != len(BATCH_COLUMNS) + 1:
                errors.append(f"{where}: {len(fields)} fields, expected {len(BATCH_COLUMNS) + 1}")
                continue
            try:
                number = int(fields[0])
            except ValueError:
                errors.append(f"{where}: not a text number: {fields[0]!r}")
                continue
            cells = rows.get(number)
            if cells is None or cells[collect_texts.ENGLISH] in (None, "x"):
                errors.append(f"{where}: text {number} has no English text to translate")
                continue
            for column, field in zip(BATCH_COLUMNS, fields[1:]):
                if field == "-":
                    continue
                if field == "":
                    errors.append(f"{where}: empty cell for column {column}")
                    continue
                text = collect_texts.unescape(field)
                if cells[column] != text:
                    cells[column] = text
                    changed += 1
    if errors:
        sys.exit("\n".join(errors))
    collect_texts.write_data(args.data, rows)
    print(f"{changed} cells changed", file=sys.stderr)


if __name__ == "__main__":
    main()
