#!/usr/bin/python3
"""The page's Korean font: NanumGothicCoding (Debian's fonts-nanum) cut down
to the characters the game shows (its title, status line, closing messages
and prompts, the bricks, the paddle and the ball), as WOFF2, with the SIL
Open Font License it comes under beside it. The cut-down font is a modified
version, so it is renamed (BricksHangul): the licence reserves the Nanum names.

    hangul-font.py TEXTS FONT COPYRIGHT OUT_DIR

TEXTS holds the game's texts as game_texts prints them: CP949, one a line.
"""
import sys
from pathlib import Path

from fontTools import subset

NAME = 'BricksHangul'
# What else the game draws: the bricks, the paddle, the ball, the numbers of
# the status line.
GLYPHS = '#=* 0123456789'


def game_texts(texts_file):
    """The game's texts, decoded from CP949."""
    return texts_file.read_bytes().decode('cp949').splitlines()


def licence(copyright_file):
    """The OFL paragraph of a Debian copyright file, as plain text."""
    lines = copyright_file.read_text().splitlines()
    start = lines.index('License: OFL-1.1') + 1
    text = []
    for line in lines[start:]:
        if not line.startswith(' '):
            break
        text.append('' if line.strip() == '.' else line[1:])
    return '\n'.join(text) + '\n'


def main():
    texts_file, font, copyright_file, out = (Path(arg) for arg in sys.argv[1:5])
    texts = game_texts(texts_file)
    hangul = sorted({c for text in texts for c in text if '\uac00' <= c <= '\ud7a3'})
    if not hangul:
        sys.exit(f'hangul-font.py: no Hangul in the game texts ({texts_file})')
    shown = sorted({c for text in texts for c in text if c.isprintable()} | set(GLYPHS))
    options = subset.Options()
    options.flavor = 'woff2'
    options.name_IDs = []  # every name goes; the family is named anew below
    cut = subset.load_font(str(font), options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=''.join(shown))
    subsetter.subset(cut)
    names = cut['name']
    for name_id, value in [(1, NAME), (2, 'Regular'), (4, NAME), (6, NAME)]:
        names.setName(value, name_id, 3, 1, 0x409)
    out.mkdir(parents=True, exist_ok=True)
    subset.save_font(cut, str(out / f'{NAME}.woff2'), options)
    (out / f'{NAME}-OFL.txt').write_text(
        f'{NAME}.woff2 is NanumGothicCoding cut down to the characters the game shows, '
        f'renamed as the licence asks.\n\n' + licence(copyright_file))
    print(f'{NAME}.woff2: {len(shown)} characters, {len(hangul)} of them Hangul: {"".join(shown)}')


main()
