#!/usr/bin/env python3
"""The README reads in short pieces: no paragraph and no list item is longer than LIMIT
characters. Usage: readmeparagraphs.py <README.md>"""
import re
import sys

LIMIT = 1500


def pieces(text):
    """The README's paragraphs and list items (a list item runs to the next item or blank line)."""
    out = []
    for block in re.split(r"\n[ \t]*\n", text):
        # An item starts a line with "- ", "* " or "1. "; lines indented under it continue it.
        out.extend(p.strip() for p in re.split(r"\n(?=[ \t]*(?:[-*]|\d+\.)[ \t])", block) if p.strip())
    return out


def too_long(text):
    return [p for p in pieces(text) if len(p) > LIMIT]


def self_check():
    """The splitting itself: a long piece is found wherever it stands, and short ones pass."""
    short, long_ = "x" * 100, "y" * (LIMIT + 1)
    cases = [
        ("short paragraphs", f"{short}\n\n{short}\n", 0),
        ("long paragraph", f"{short}\n\n{long_}\n", 1),
        ("long item in a list", f"- {short}\n- {long_}\n- {short}\n", 1),
        ("long numbered item", f"1. {short}\n2. {long_}\n", 1),
        ("items that are long only together", f"- {short * 10}\n- {short * 10}\n", 0),
        ("wrapped lines of one item", "- " + "\n  ".join([short] * 16) + "\n", 1),
        ("a blank line with spaces ends a paragraph", f"{short * 10}\n   \n{short * 10}\n", 0),
        ("characters, not bytes", "写" * LIMIT + "\n", 0),
    ]
    bad = [name for name, text, n in cases if len(too_long(text)) != n]
    return bad


def main():
    bad = self_check()
    if bad:
        print("the check miscounts:", ", ".join(bad))
        return 1
    with open(sys.argv[1], encoding="utf-8") as f:
        text = f.read()
    long_pieces = too_long(text)
    for p in long_pieces:
        print(f"{len(p)} characters (at most {LIMIT}): {p[:100]!r}...")
    if not pieces(text):
        print("no paragraphs read")
        return 1
    return 1 if long_pieces else 0


if __name__ == "__main__":
    sys.exit(main())
