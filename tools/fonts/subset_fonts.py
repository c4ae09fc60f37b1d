#!/usr/bin/python3
"""The game's fonts cut down to the characters it can show, for the desktop and the browser builds.

    subset_fonts.py --out DIR --texts DIR [--texts DIR ...]

Every character of the texts (the JSON files of the data folder, locale tables included, and the
non-ASCII characters written into the game's sources) goes in, with the Latin, digits and
punctuation the game needs for numbers and names it formats. Writes into DIR:
  DejaVuSans.ttf, DejaVuSans-Bold.ttf  the Latin faces (a few dozen KB each instead of 700)
  NotoSansCJK-Bold.ttf                 kana, ideographs and Hangul, bold like the UI's Latin, with
                                       its cubic outlines turned into TrueType's quadratic ones
                                       (the renderer's distance fields are made from quadratics)
  characters.txt                       what was asked for, one line per face, for the build's log
Fails, naming the file, when a text file is not valid UTF-8 JSON or a font is missing.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable

DEJAVU = '/usr/share/fonts/truetype/dejavu'
NOTO_CJK = '/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc'
NOTO_CJK_JAPANESE = 0  # the collection's first face; its Hangul and Chinese are the same glyphs

# Latin-1 and Latin Extended-A cover the Latin languages' letters; the punctuation, arrows and
# signs are those numbers and names get written with (dashes, quotes, ellipsis, ×, −, €).
LATIN = [(0x20, 0x7E), (0xA0, 0x17F), (0x2010, 0x2044), (0x20AC, 0x20AC), (0x2122, 0x2122),
         (0x2190, 0x2195), (0x2212, 0x2212), (0xFFFD, 0xFFFD)]
# CJK punctuation, full-width forms and the ideographic space come with any CJK text.
CJK_ALWAYS = [(0x3000, 0x303F), (0x30FB, 0x30FC), (0xFF01, 0xFF5E)]
SOURCE_EXTENSIONS = ('.cpp', '.h')


def in_cjk_face(cp):
    # The same range the renderer sends to its fallback face.
    return 0x2E80 <= cp <= 0xFFEF


def json_strings(value, out):
    if isinstance(value, str):
        out.update(value)
    elif isinstance(value, dict):
        for k, v in value.items():
            out.update(k)
            json_strings(v, out)
    elif isinstance(value, list):
        for v in value:
            json_strings(v, out)


def collect(folders):
    chars = set()
    for folder in folders:
        for root, dirs, files in os.walk(folder):
            dirs.sort()
            for name in sorted(files):
                path = os.path.join(root, name)
                try:
                    if name.endswith('.json'):
                        with open(path, encoding='utf-8') as f:
                            json_strings(json.load(f), chars)
                    elif name.endswith(SOURCE_EXTENSIONS):
                        with open(path, encoding='utf-8') as f:
                            chars.update(c for c in f.read() if ord(c) > 0x7E)
                except (UnicodeDecodeError, json.JSONDecodeError) as e:
                    sys.exit(f'subset_fonts.py: {path}: {e}')
    return {ord(c) for c in chars if ord(c) >= 0x20}


def ranges(spans):
    return {cp for lo, hi in spans for cp in range(lo, hi + 1)}


def subset(font, codepoints, out, extra=()):
    if not os.path.isfile(font):
        sys.exit(f'subset_fonts.py: {font} is missing (install fonts-dejavu-core and fonts-noto-cjk)')
    with tempfile.NamedTemporaryFile('w', suffix='.txt', delete=False) as f:
        f.write(','.join(f'U+{cp:04X}' for cp in sorted(codepoints)))
        listing = f.name
    try:
        # Kerning stays (the layout reads it); hinting goes (glyphs are baked as distance fields).
        subprocess.run(['pyftsubset', font, f'--unicodes-file={listing}', f'--output-file={out}',
                        '--layout-features=kern', '--no-hinting', '--drop-tables+=FFTM,GDEF,vhea,vmtx,VORG',
                        *extra], check=True)
    finally:
        os.unlink(listing)


def to_truetype(cff_path, out):
    """Rewrites a CFF-flavoured font with TrueType outlines, within 1 font unit of the curves."""
    font = TTFont(cff_path)
    order = font.getGlyphOrder()
    glyph_set = font.getGlyphSet()
    glyf = newTable('glyf')
    glyf.glyphOrder = order
    glyf.glyphs = {}
    for name in order:
        pen = TTGlyphPen(glyph_set)
        glyph_set[name].draw(Cu2QuPen(pen, 1.0, reverse_direction=True))
        glyf.glyphs[name] = pen.glyph()
    font['loca'] = newTable('loca')
    font['glyf'] = glyf
    for table in ('CFF ', 'VORG'):
        if table in font:
            del font[table]
    glyf.compile(font)
    for name, g in glyf.glyphs.items():  # left side bearings follow the new outlines
        if hasattr(g, 'xMin'):
            font['hmtx'][name] = (font['hmtx'][name][0], g.xMin)
    maxp = newTable('maxp')
    maxp.tableVersion = 0x00010000
    for field in ('maxZones',):
        setattr(maxp, field, 1)
    for field in ('maxTwilightPoints', 'maxStorage', 'maxFunctionDefs', 'maxInstructionDefs', 'maxStackElements',
                  'maxSizeOfInstructions', 'maxComponentElements'):
        setattr(maxp, field, 0)
    font['maxp'] = maxp
    post = font['post']
    post.formatType = 3.0  # no glyph names: nothing reads them
    post.extraNames, post.mapping = [], {}
    font.sfntVersion = '\0\1\0\0'
    font.save(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--out', required=True)
    parser.add_argument('--texts', action='append', required=True)
    a = parser.parse_args()
    os.makedirs(a.out, exist_ok=True)
    used = collect(a.texts)
    latin = ranges(LATIN) | {cp for cp in used if not in_cjk_face(cp)}
    cjk = ranges(CJK_ALWAYS) | {cp for cp in used if in_cjk_face(cp)}
    for face in ('DejaVuSans.ttf', 'DejaVuSans-Bold.ttf'):
        subset(os.path.join(DEJAVU, face), latin, os.path.join(a.out, face))
    cff = os.path.join(a.out, 'NotoSansCJK-Bold.cff.otf')
    subset(NOTO_CJK, cjk, cff, [f'--font-number={NOTO_CJK_JAPANESE}'])
    to_truetype(cff, os.path.join(a.out, 'NotoSansCJK-Bold.ttf'))
    os.unlink(cff)
    with open(os.path.join(a.out, 'characters.txt'), 'w', encoding='utf-8') as f:
        f.write(f'latin {len(latin)}: ' + ''.join(chr(c) for c in sorted(latin)) + '\n')
        f.write(f'cjk {len(cjk)}: ' + ''.join(chr(c) for c in sorted(cjk)) + '\n')


if __name__ == '__main__':
    main()
