#!/usr/bin/env python3
"""scripts/mutant_sample.py SEED COUNT [ROOT]

Draws COUNT one-line mutants at random (by SEED) from every product source
under ROOT and prints them in the form scripts/mutants.sh reads:
FILE<TAB>LINE<TAB>FROM<TAB>TO (the first FROM of the line LINE becomes TO).

The kinds: relational operators, arithmetic operators, logical operators,
integer constants +1 and -1, a dropped negation and two swapped arguments.
Every site of every kind in every source is a candidate, and the sample is
drawn uniformly over them, so that each area gets its share by its size.
Only a line that stands once in its file and a site that is the first FROM
of its line can be named that way; the others are left out. Whether a
mutant compiles is for mutants.sh to find out.
"""
import os
import random
import re
import sys

AREAS = ("compiler", "platform", "ide", "fenrik", "zentrel", "setup", "driver", "dos", "apps")
SKIP_DIRS = {"tests", "fuzz", "bench"}

# Binary operators with blanks around them, so that templates, pointers and
# references are mostly left alone.
SWAPS = [
    (" <= ", " < "), (" < ", " <= "), (" >= ", " > "), (" > ", " >= "),
    (" == ", " != "), (" != ", " == "),
    (" + ", " - "), (" - ", " + "), (" * ", " / "), (" / ", " * "), (" % ", " * "),
    (" && ", " || "), (" || ", " && "),
    (" << ", " >> "), (" >> ", " << "), (" & ", " | "), (" | ", " & "),
]
NUMBER = re.compile(r"(?<![\w.])(0[xX][0-9a-fA-F]+|\d+)(?![\w.'])")
NEGATION = re.compile(r"!(?=[A-Za-z_(])")
ARGS = re.compile(r"\b([A-Za-z_]\w*)\(([A-Za-z_]\w*|\d+), ([A-Za-z_]\w*|\d+)\)")


def masked(line):
    """The line with string and character literals and a trailing comment
    blanked out, so that no site is drawn inside them."""
    out, i, quote = [], 0, None
    while i < len(line):
        c = line[i]
        if quote:
            if c == "\\" and i + 1 < len(line):
                out.append("  ")
                i += 2
                continue
            out.append(c if c == quote else " ")
            if c == quote:
                quote = None
        elif c in "\"'":
            quote = c
            out.append(c)
        elif line.startswith("//", i):
            break
        else:
            out.append(c)
        i += 1
    return "".join(out)


def sites(text, code):
    """(from, to) pairs for the line TEXT whose code is CODE; FROM is always
    the first occurrence of itself in TEXT at the position drawn."""
    found = []

    def add(pos, frm, to):
        if text.find(frm) == pos:
            found.append((frm, to))

    for frm, to in SWAPS:
        pos = code.find(frm)
        if pos >= 0:
            add(pos, frm, to)
    for m in NUMBER.finditer(code):
        s = m.group(1)
        value = int(s, 16) if s[:2].lower() == "0x" else int(s)
        for v in (value + 1, value - 1):
            if v < 0:
                continue
            to = hex(v) if s[:2].lower() == "0x" else str(v)
            # Widen FROM to the whole token with what stands before it so that
            # "1" in "10" is never the first match.
            start = m.start()
            lead = start
            while lead > 0 and code[lead - 1] not in " (,[{=+-*/<>!&|?:;":
                lead -= 1
            frm = text[lead:m.end()] + (text[m.end()] if m.end() < len(text) else "")
            add(lead, frm, text[lead:start] + to + frm[len(text[lead:m.end()]):])
    for m in NEGATION.finditer(code):
        if m.start() + 1 < len(code) and code[m.start() + 1] == "=":
            continue
        end = m.start() + 1
        while end < len(code) and (code[end].isalnum() or code[end] == "_"):
            end += 1
        frm = text[m.start():end + 1]
        add(m.start(), frm, frm[1:])
    for m in ARGS.finditer(code):
        if m.group(2) != m.group(3):
            add(m.start(), m.group(0), "%s(%s, %s)" % (m.group(1), m.group(3), m.group(2)))
    return found


def candidates(root):
    for area in AREAS:
        for folder, dirs, files in os.walk(os.path.join(root, area)):
            dirs[:] = sorted(d for d in dirs if d not in SKIP_DIRS)
            for name in sorted(files):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, root)
                with open(path, encoding="latin-1") as f:
                    lines = [l.rstrip("\n").strip(" \t") for l in f]
                counts = {}
                for l in lines:
                    counts[l] = counts.get(l, 0) + 1
                for text in lines:
                    if counts[text] != 1 or not text or text.startswith(("#", "//", "/*", "*")):
                        continue
                    if "\t" in text or "static_assert" in text:
                        continue
                    for frm, to in sites(text, masked(text)):
                        yield (rel, text, frm, to)


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: mutant_sample.py SEED COUNT [ROOT]")
    seed, count = int(sys.argv[1]), int(sys.argv[2])
    root = sys.argv[3] if len(sys.argv) > 3 else os.path.join(os.path.dirname(__file__), "..")
    pool = list(candidates(root))
    rng = random.Random(seed)
    for m in rng.sample(pool, min(count, len(pool))):
        print("\t".join(m))


if __name__ == "__main__":
    main()
