#!/usr/bin/python3
"""Builds the editor's embedded fonts in resources/fonts/ from Debian's font packages.

Run by hand after the interface gains texts with new characters:

    tools/fonts/make_font_subsets.py --collect   # refresh project_characters.txt from the sources
    tools/fonts/make_font_subsets.py             # rebuild the six font files

Needs the Debian packages fonts-noto-cjk, fonts-noto-core, fonts-jetbrains-mono and
python3-fonttools.

Users name presets, categories and descriptions in their own scripts, so the fonts keep more than
the interface's own texts. The sans pair keeps the Latin, Greek and Cyrillic blocks below (as far
as Noto Sans CJK has them), general punctuation, arrows, CJK symbols, kana, full-width forms, the
JIS X 0208 level-1 and level-2 kanji, the Hangul syllables and jamo, and every character listed in
project_characters.txt (the non-ASCII characters of the texts in core/, ui/, presets/ and arp/).
The proportional Latin pair (Noto Sans) keeps only the Latin, Greek and Cyrillic blocks, general
punctuation and currency symbols. The mono regular font is copied whole; the mono bold font keeps
the same Latin, Greek and Cyrillic blocks, general punctuation, arrows and the project's non-CJK
characters.

Noto Sans CJK lacks many letters of Latin Extended-A/B, accented Greek and the Ukrainian and
Belarusian Cyrillic letters, and JetBrains Mono has no kana, kanji or Hangul: the editor draws
each character with the first of its fonts that has it (Noto Sans CJK, then Noto Sans, then mono
of the same weight; mono, then Noto Sans CJK), so together they cover every block listed here.
"""

import argparse
import pathlib
import re
import shutil
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent.parent
OUT = ROOT / "resources" / "fonts"
CHARACTER_LIST = HERE / "project_characters.txt"
SOURCE_FOLDERS = ["core", "ui", "presets", "arp"]

NOTO_REGULAR = pathlib.Path("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc")
NOTO_BOLD = pathlib.Path("/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc")
LATIN_REGULAR = pathlib.Path("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf")
LATIN_BOLD = pathlib.Path("/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf")
MONO_REGULAR = pathlib.Path("/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Regular.ttf")
MONO_BOLD = pathlib.Path("/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Bold.ttf")

LETTER_RANGES = [
    (0x0020, 0x007E),  # ASCII
    (0x00A0, 0x00FF),  # Latin-1
    (0x0100, 0x024F),  # Latin Extended-A and -B
    (0x02B0, 0x02FF),  # spacing modifier letters
    (0x0300, 0x036F),  # combining diacritical marks
    (0x0370, 0x03FF),  # Greek
    (0x0400, 0x052F),  # Cyrillic and its supplement
    (0x1E00, 0x1EFF),  # Latin Extended Additional
    (0x2000, 0x206F),  # general punctuation
    (0x20A0, 0x20CF),  # currency symbols
]
LATIN_RANGES = LETTER_RANGES + [
    (0x2100, 0x214F),  # letterlike symbols
    (0x2190, 0x21FF),  # arrows
]
CJK_RANGES = [
    (0x3000, 0x303F),  # CJK symbols and punctuation
    (0x3040, 0x309F),  # hiragana
    (0x30A0, 0x30FF),  # katakana
    (0xFF00, 0xFFEF),  # half-width and full-width forms
    (0x1100, 0x11FF),  # Hangul jamo
    (0x3130, 0x318F),  # Hangul compatibility jamo (shown while an input method composes)
    (0xAC00, 0xD7A3),  # Hangul syllables
]


def jis_kanji():
    """The 6355 kanji of JIS X 0208 levels 1 and 2 (rows 16 to 84), through the EUC-JP code."""
    kanji = set()
    for row in range(16, 85):
        for cell in range(1, 95):
            try:
                kanji.add(bytes([0xA0 + row, 0xA0 + cell]).decode("euc_jp"))
            except UnicodeDecodeError:
                pass
    return kanji


def collect_project_characters():
    chars = set()
    for folder in SOURCE_FOLDERS:
        for path in sorted((ROOT / folder).rglob("*")):
            if path.suffix in (".cpp", ".h") and path.is_file():
                text = path.read_text(encoding="utf-8")
                chars.update(c for c in text if ord(c) > 0x7E and not c.isspace())
    return chars


def read_character_list():
    if not CHARACTER_LIST.exists():
        return set()
    return {c for c in CHARACTER_LIST.read_text(encoding="utf-8") if not c.isspace()}


def write_character_list(chars):
    ordered = "".join(sorted(chars))
    lines = [ordered[i:i + 64] for i in range(0, len(ordered), 64)]
    CHARACTER_LIST.write_text("\n".join(lines) + "\n", encoding="utf-8")


def unicodes_option(ranges, chars):
    parts = ["U+%04X-%04X" % r for r in ranges]
    parts += ["U+%04X" % ord(c) for c in sorted(chars)]
    return "--unicodes=" + ",".join(parts)


def subset(source, target, ranges, chars, font_number=None, layout_features=None):
    command = [sys.executable, "-m", "fontTools.subset", str(source), "--output-file=" + str(target),
               unicodes_option(ranges, chars), "--name-IDs=*", "--name-languages=*", "--no-hinting",
               "--ignore-missing-unicodes"]
    if font_number is not None:
        command.append("--font-number=%d" % font_number)
    if layout_features is not None:
        command.append("--layout-features=" + ",".join(layout_features))
    subprocess.run(command, check=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--collect", action="store_true", help="rewrite the character list from the sources")
    args = parser.parse_args()

    if args.collect:
        write_character_list(collect_project_characters())
        print("wrote", CHARACTER_LIST)
        return

    project = read_character_list()
    missing = collect_project_characters() - project
    if missing:
        sys.exit("characters missing from %s (run --collect): %s" % (CHARACTER_LIST.name, "".join(sorted(missing))))

    OUT.mkdir(parents=True, exist_ok=True)
    sans_chars = project | jis_kanji()
    subset(NOTO_REGULAR, OUT / "NotoSansJP-Subset.ttf", LATIN_RANGES + CJK_RANGES, sans_chars, font_number=0)
    subset(NOTO_BOLD, OUT / "NotoSansJP-Bold-Subset.ttf", LATIN_RANGES + CJK_RANGES, sans_chars, font_number=0)
    # The editor places glyphs by their advances and kerning alone (no ligatures, alternates or mark
    # positioning), so the Latin pair keeps only its kerning: a third smaller.
    subset(LATIN_REGULAR, OUT / "NotoSans-Subset.ttf", LETTER_RANGES, set(), layout_features=["kern"])
    subset(LATIN_BOLD, OUT / "NotoSans-Bold-Subset.ttf", LETTER_RANGES, set(), layout_features=["kern"])
    shutil.copyfile(MONO_REGULAR, OUT / "JetBrainsMono-Regular.ttf")
    mono_chars = {c for c in project if ord(c) < 0x2E80}
    subset(MONO_BOLD, OUT / "JetBrainsMono-Bold-Subset.ttf", LATIN_RANGES, mono_chars)
    for name in ("NotoSansJP-Subset.ttf", "NotoSansJP-Bold-Subset.ttf", "NotoSans-Subset.ttf",
                 "NotoSans-Bold-Subset.ttf", "JetBrainsMono-Regular.ttf", "JetBrainsMono-Bold-Subset.ttf"):
        print(name, (OUT / name).stat().st_size)


if __name__ == "__main__":
    main()
