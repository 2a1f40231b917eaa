"""Joins the unicode-range pieces of a web font package into one TrueType face.

The npm package ships a monochrome emoji face cut into pieces by code point; a document
needs one face that covers them all, so the pieces are merged once at configure time.
Usage: merge_emoji_font.py OUTPUT PIECE...
"""
import os
import sys
import tempfile

from fontTools import merge
from fontTools.ttLib import TTFont


def main(out, pieces):
    with tempfile.TemporaryDirectory() as tmp:
        plain = []
        for i, piece in enumerate(sorted(pieces)):
            font = TTFont(piece)
            font.flavor = None
            path = os.path.join(tmp, f"piece{i}.ttf")
            font.save(path)
            plain.append(path)
        merged = merge.Merger().merge(plain)
        merged.save(out + ".part")
    os.replace(out + ".part", out)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit("usage: merge_emoji_font.py OUTPUT PIECE...")
    main(sys.argv[1], sys.argv[2:])
