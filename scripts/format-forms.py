#!/usr/bin/env python3
"""Writes Qt Designer forms (.ui) in Designer's own layout: one element per line, indented by
one blank per level, texts inline. Forms written by hand in one line become reviewable diffs.
Usage: format-forms.py [--check] FILE.ui ...  (rewrites the files in place; --check only
names the files that differ and fails)"""
import sys
import xml.etree.ElementTree as ET
from xml.sax.saxutils import escape, quoteattr


def write(element, depth, out):
    pad = " " * depth
    attributes = "".join(f" {name}={quoteattr(value)}" for name, value in element.attrib.items())
    children = list(element)
    text = element.text or ""
    if not children:
        if text == "":
            out.append(f"{pad}<{element.tag}{attributes}/>")
        else:
            out.append(f"{pad}<{element.tag}{attributes}>{escape(text)}</{element.tag}>")
        return
    if text.strip():
        sys.exit(f"mixed content in <{element.tag}> is not expected in a form")
    out.append(f"{pad}<{element.tag}{attributes}>")
    for child in children:
        write(child, depth + 1, out)
    out.append(f"{pad}</{element.tag}>")


def formatted(name):
    out = ['<?xml version="1.0" encoding="UTF-8"?>']
    write(ET.parse(name).getroot(), 0, out)
    return "\n".join(out) + "\n"


def main(args):
    check = args[:1] == ["--check"]
    differ = []
    for name in args[1:] if check else args:
        text = formatted(name)
        with open(name, encoding="utf-8") as f:
            same = f.read() == text
        if not same and check:
            differ.append(name)
        elif not same:
            with open(name, "w", encoding="utf-8") as f:
                f.write(text)
    for name in differ:
        print(f"{name}: not in Designer's layout (scripts/format-forms.py {name})")
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
