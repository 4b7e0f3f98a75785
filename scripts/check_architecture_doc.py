#!/usr/bin/env python3
"""Checks that docs/architecture.md places each name where the code declares it.

usage: check_architecture_doc.py [ROOT]   (ROOT: the source tree, default the repository)

A name the document places in a header must be declared (named outside a comment) in that header:
- in a table row with one cell that is a header path, the names in the cells on the far side of it
  (the cells after it when it is the row's first cell, the cells before it otherwise);
- in the text, "`Name` of `dir/file.h`" and "`A`, `B` (`dir/file.h`)".
Each header the document names must exist. In the hook table (the table with an "Installed by"
column) every file a row names must exist, and every name in backticks in its "Installed by" cell (the
installer, such as `InstallViewShellHooks`) must be named outside a comment somewhere in the sources.
Prints one line per fault and exits 1 when there is any.
"""
import os
import re
import sys

HEADER = re.compile(r"^`([\w./-]+\.h)`$")
TICKED = re.compile(r"`([^`]+)`")
IDENTIFIER = re.compile(r"^[A-Za-z_]\w*(\.[A-Za-z_]\w*)*$")
NAME_OF_HEADER = re.compile(r"`([A-Za-z_][\w.]*)` of `([\w./-]+\.h)`")
NAMES_THEN_HEADER = re.compile(r"((?:`[A-Za-z_][\w.]*`(?:, | and | / ))*`[A-Za-z_][\w.]*`) \(`([\w./-]+\.h)`\)")
FILE_PATH = re.compile(r"(?<![\w./-])((?:[\w-]+/)+[\w.-]+\.(?:h|cpp|c|py|sh))\b")
SOURCE_FOLDERS = ("platform", "work_model", "machine_setup", "nc", "simulation", "view", "app", "resources")


def code_text(root, header, cache):
    """The header's text without its comments, or None when it does not exist."""
    if header not in cache:
        path = os.path.join(root, header)
        if not os.path.isfile(path):
            cache[header] = None
        else:
            with open(path, encoding="utf-8") as f:
                cache[header] = without_comments(f.read())
    return cache[header]


def names_in(text):
    """The identifiers written in backticks in text (each part of a dotted name)."""
    names = []
    for ticked in TICKED.findall(text):
        if IDENTIFIER.match(ticked):
            names.extend(ticked.split("."))
    return names


def placements(doc):
    """(line number, name, header) for every name the document places in a header."""
    found = []
    for number, line in enumerate(doc.splitlines(), 1):
        if line.startswith("|"):
            cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
            headers = [i for i, cell in enumerate(cells) if HEADER.match(cell)]
            if len(headers) == 1:
                at = headers[0]
                header = HEADER.match(cells[at]).group(1)
                far = cells[at + 1:] if at == 0 else cells[:at]
                for cell in far:
                    cell = NAME_OF_HEADER.sub("", cell)
                    found.extend((number, name, header) for name in names_in(cell))
        for name, header in NAME_OF_HEADER.findall(line):
            found.extend((number, part, header) for part in name.split("."))
        for names, header in NAMES_THEN_HEADER.findall(line):
            found.extend((number, name, header) for name in names_in(names))
    return found


def without_comments(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    return re.sub(r"//[^\n]*", " ", text)


def source_names(root):
    """Every identifier the sources name outside their comments."""
    names = set()
    for folder in SOURCE_FOLDERS:
        for base, _, files in os.walk(os.path.join(root, folder)):
            for name in files:
                if name.endswith((".h", ".cpp")):
                    with open(os.path.join(base, name), encoding="utf-8", errors="replace") as f:
                        names.update(re.findall(r"[A-Za-z_]\w*", without_comments(f.read())))
    return names


def hook_rows(doc):
    """(line number, cells, index of the "Installed by" cell) for every row of the hook table."""
    rows = []
    column = None
    for number, line in enumerate(doc.splitlines(), 1):
        if not line.startswith("|"):
            column = None
            continue
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if column is None:
            column = cells.index("Installed by") if "Installed by" in cells else -1
            continue
        if column >= 0 and not set(line) <= set("|-: "):
            rows.append((number, cells, column))
    return rows


def hook_faults(root, doc):
    """The faults of the hook table: files that do not exist, installers the sources do not name."""
    faults = []
    names = None
    for number, cells, column in hook_rows(doc):
        for cell in cells:
            for path in FILE_PATH.findall(cell):
                if not os.path.isfile(os.path.join(root, path)):
                    faults.append(f"docs/architecture.md:{number}: {path} does not exist")
        if column < len(cells):
            if names is None:
                names = source_names(root)
            for name in names_in(NAME_OF_HEADER.sub("", cells[column])):
                if name not in names:
                    faults.append(f"docs/architecture.md:{number}: {name} is named nowhere in the sources")
    return faults


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    doc_path = os.path.join(root, "docs", "architecture.md")
    with open(doc_path, encoding="utf-8") as f:
        doc = f.read()
    cache = {}
    faults = 0
    for number, name, header in placements(doc):
        text = code_text(root, header, cache)
        if text is None:
            print(f"docs/architecture.md:{number}: {header} does not exist")
            faults += 1
        elif not re.search(r"\b" + re.escape(name) + r"\b", text):
            print(f"docs/architecture.md:{number}: {name} is not declared in {header}")
            faults += 1
    for fault in hook_faults(root, doc):
        print(fault)
        faults += 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
