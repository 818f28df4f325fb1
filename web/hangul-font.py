#!/usr/bin/python3
"""The page's Korean font: NanumGothicCoding (Debian's fonts-nanum) cut down
to the characters the game shows (its title, status line, closing messages
and prompts, the bricks, the paddle and the ball), as WOFF2, with the SIL
Open Font License it comes under beside it. The cut-down font is a modified
version, so it is renamed (BricksHangul): the licence reserves the Nanum names.

    hangul-font.py SOURCES FONT COPYRIGHT OUT_DIR
"""
import re
import sys
from pathlib import Path

from fontTools import subset

NAME = 'BricksHangul'
# The game's Korean texts: CP949 byte escapes in these constants.
TEXTS = {
    'game/texts.h': ['TITLE', 'STATUS_FORMAT', 'WON_MESSAGE', 'LOST_MESSAGE'],
    'console/kit/prompt.h': ['IN_ENGLISH', 'IN_KOREAN'],
}
# What else the game draws: the bricks, the paddle, the ball, the numbers of
# the status line.
GLYPHS = '#=* 0123456789'


def game_texts(sources):
    """The game's Korean texts, decoded from their CP949 escapes."""
    found = []
    for file, names in TEXTS.items():
        code = (sources / file).read_text()
        for name in names:
            match = re.search(r'constexpr char ' + name + r'\[\] =\s*((?:"[^"]*"\s*)+);', code)
            if not match:
                sys.exit(f'hangul-font.py: no {name} in {file}')
            literal = ''.join(re.findall(r'"([^"]*)"', match.group(1)))  # adjacent literals are one
            raw = re.sub(r'\\x([0-9A-Fa-f]{2})', lambda m: chr(int(m.group(1), 16)), literal)
            found.append(raw.replace('\\n', '\n').encode('latin-1').decode('cp949'))
    return found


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
    sources, font, copyright_file, out = (Path(arg) for arg in sys.argv[1:5])
    hangul = sorted({c for text in game_texts(sources) for c in text if '\uac00' <= c <= '\ud7a3'})
    if not hangul:
        sys.exit('hangul-font.py: no Hangul found in the game texts')
    shown = sorted({c for text in game_texts(sources) for c in text if c.isprintable()} | set(GLYPHS))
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
