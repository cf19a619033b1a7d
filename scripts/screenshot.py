#!/usr/bin/python3
"""Draws the README's pictures of status lines from the built binary's real output.

A documentation tool, not part of the build or the tests. It renders
examples/everyday.toml and examples/full.toml on examples/session.json with
the built vexel and turns the ANSI-coloured lines into a PNG, then does the
same for each preset the binary lists (`vexel preset --list`), one picture each,
and draws the everyday preset at two terminal widths (COLUMNS), each with a
mark where its row ends.

Needs Debian's python3-pil and fonts-dejavu-core (fonts-symbola too, for the
peak-hours clock sign, which DejaVu lacks; the powerline arrow is drawn as a
Nerd Font draws it, a triangle the height of the line):

    sudo apt-get install python3-pil fonts-dejavu-core fonts-symbola
    cmake --build build
    /usr/bin/python3 scripts/screenshot.py   # writes docs/status-line.png, docs/presets/<name>.png, docs/widths.png

Options: --vexel PATH (default build/vexel), --output PATH, --presets FOLDER, --widths PATH.

Everything the render reads is made up in a scratch folder: the home
directory, the session's folders, a Claude Code login with fresh usage and
profile caches (so no request is made; the account service address points
at a closed port anyway), and a stand-in `starship` that prints what
starship's directory and git_branch modules print, so that the picture does
not depend on this machine's starship set-up. The session carries
`rate_limits` with reset times counted from now, as Claude Code sends them.
"""

import argparse
import hashlib
import json
import os
import shutil
import subprocess
import tempfile
import time
import unicodedata
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

REPO = Path(__file__).resolve().parent.parent
EXAMPLES = ["everyday.toml", "full.toml"]
# The preset shown at two widths, and the widths (COLUMNS).
WIDTHS_PRESET = "everyday"
WIDTHS = [100, 30]

FONT_DIR = Path("/usr/share/fonts/truetype/dejavu")
FONT_SIZE = 17
# Tried in order for characters the monospace font lacks.
FALLBACK_FONTS = [
    FONT_DIR / "DejaVuSans.ttf",
    Path("/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf"),
]

BACKGROUND = (30, 32, 40)
FOREGROUND = (220, 223, 228)
CAPTION = (120, 126, 140)
# The eight basic colours, as a dark terminal theme draws them.
PALETTE_8 = [
    (40, 42, 54), (240, 98, 98), (120, 200, 120), (230, 200, 100),
    (100, 150, 240), (200, 130, 230), (90, 200, 210), (220, 223, 228),
]
BRIGHT_8 = [
    (110, 115, 130), (255, 130, 130), (150, 230, 150), (250, 225, 130),
    (140, 180, 255), (225, 160, 250), (130, 230, 240), (255, 255, 255),
]


def palette_256(index):
    if index < 8:
        return PALETTE_8[index]
    if index < 16:
        return BRIGHT_8[index - 8]
    if index < 232:
        index -= 16
        steps = [0, 95, 135, 175, 215, 255]
        return (steps[index // 36], steps[index // 6 % 6], steps[index % 6])
    grey = 8 + (index - 232) * 10
    return (grey, grey, grey)


# --- The scratch world a render sees ------------------------------------------


def fingerprint(token):
    return hashlib.sha256(token.encode()).hexdigest()[:16]


def write(path, text, mode=None):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text, encoding="utf-8")
    if mode is not None:
        path.chmod(mode)


def prepare(scratch):
    now = int(time.time())
    home = scratch / "home"
    project = scratch / "projects" / "myproject"
    project.mkdir(parents=True)
    transcript = home / ".claude" / "projects" / "myproject" / "transcript.jsonl"
    caches = transcript.parent / "vexel"

    session = json.loads((REPO / "examples" / "session.json").read_text(encoding="utf-8"))
    session["cwd"] = str(project)
    session["workspace"] = {"current_dir": str(project), "project_dir": str(project)}
    session["transcript_path"] = str(transcript)
    session["rate_limits"] = {
        "five_hour": {"used_percentage": 37.4, "resets_at": now + 2 * 3600 + 5 * 60 + 30},
        "seven_day": {"used_percentage": 62.0, "resets_at": now + 3 * 86400 + 4 * 3600 + 30},
    }

    token = "sk-ant-oat01-screenshot"
    write(home / ".claude" / ".credentials.json", json.dumps({"claudeAiOauth": {"accessToken": token}}))
    never = 18446744073709551615
    usage = {
        "data": {
            "five_hour_pct": 37.4, "seven_day_pct": 62.0,
            "five_hour_resets_at": "", "seven_day_resets_at": "",
            "seven_day_opus_pct": 12.0, "seven_day_sonnet_pct": 33.0,
        },
        "expires_at": now + 3600, "five_hour_resets_at": never, "seven_day_resets_at": never,
        "token_fingerprint": fingerprint(token),
    }
    write(caches / "transcript-usage-limits", json.dumps(usage, separators=(",", ":")))
    profile = {
        "data": {"organization_name": "Acme Corporation", "account_display_name": "Jo"},
        "expires_at": now + 3600, "token_fingerprint": fingerprint(token),
    }
    write(caches / "transcript-account-profile", json.dumps(profile, separators=(",", ":")))

    write(scratch / "bin" / "starship", "\n".join([
        "#!/bin/sh",
        'case "$2" in',
        "  directory) printf '\\033[1;36mmyproject\\033[0m' ;;",
        "  git_branch) printf 'on \\033[1;35mmain\\033[0m' ;;",
        "esac",
        "",
    ]), mode=0o755)

    env = {name: value for name, value in os.environ.items()
           if name not in ("CLAUDE_HOME", "VEXEL_LOG", "STARSHIP_CONFIG", "NO_COLOR", "USERPROFILE")}
    env["HOME"] = str(home)
    env["PATH"] = str(scratch / "bin") + os.pathsep + env.get("PATH", "/usr/bin:/bin")
    env["VEXEL_API_BASE_URL"] = "https://127.0.0.1:1"
    return json.dumps(session), env


def preset_names(vexel):
    listing = subprocess.run([str(vexel), "preset", "--list"], capture_output=True, check=True)
    return [line.split()[0] for line in listing.stdout.decode("utf-8").splitlines()]


def render(vexel, example, session, env, columns=None):
    env = dict(env)
    env.pop("COLUMNS", None)
    if columns is not None:
        env["COLUMNS"] = str(columns)
    result = subprocess.run([str(vexel), "--config", str(REPO / "examples" / example)],
                            input=session.encode(), capture_output=True, env=env, check=True)
    return result.stdout.decode("utf-8").rstrip("\n").split("\n")


# --- ANSI text to cells -------------------------------------------------------


class Style:
    def __init__(self):
        self.reset()

    def reset(self):
        self.bold = self.dim = self.italic = self.underline = False
        self.fg = self.bg = None

    def apply(self, codes):
        codes = codes or [0]
        i = 0
        while i < len(codes):
            code = codes[i]
            if code == 0:
                self.reset()
            elif code == 1:
                self.bold = True
            elif code == 2:
                self.dim = True
            elif code == 3:
                self.italic = True
            elif code == 4:
                self.underline = True
            elif 30 <= code <= 37:
                self.fg = PALETTE_8[code - 30]
            elif 40 <= code <= 47:
                self.bg = PALETTE_8[code - 40]
            elif code in (38, 48) and i + 1 < len(codes):
                if codes[i + 1] == 5 and i + 2 < len(codes):
                    colour = palette_256(codes[i + 2])
                    i += 2
                elif codes[i + 1] == 2 and i + 4 < len(codes):
                    colour = tuple(codes[i + 2:i + 5])
                    i += 4
                else:
                    colour = None
                if code == 38:
                    self.fg = colour
                else:
                    self.bg = colour
            i += 1

    def snapshot(self):
        fg = self.fg or FOREGROUND
        if self.dim:
            fg = tuple((c + b) // 2 for c, b in zip(fg, BACKGROUND))
        return (fg, self.bg, self.bold, self.italic, self.underline)


def cells(line):
    """The line as (character, look) pairs, escape sequences applied."""
    style, out, i = Style(), [], 0
    while i < len(line):
        if line[i] == "\x1b" and line[i + 1:i + 2] == "[":
            end = i + 2
            while end < len(line) and not line[end].isalpha():
                end += 1
            if line[end:end + 1] == "m":
                style.apply([int(part or 0) for part in line[i + 2:end].split(";")])
            i = end + 1
            continue
        out.append((line[i], style.snapshot()))
        i += 1
    return out


# --- Drawing -------------------------------------------------------------------


class Fonts:
    def __init__(self):
        self.regular = ImageFont.truetype(str(FONT_DIR / "DejaVuSansMono.ttf"), FONT_SIZE)
        self.bold = ImageFont.truetype(str(FONT_DIR / "DejaVuSansMono-Bold.ttf"), FONT_SIZE)
        self.italic = ImageFont.truetype(str(FONT_DIR / "DejaVuSansMono-Oblique.ttf"), FONT_SIZE)
        self.fallbacks = [ImageFont.truetype(str(p), FONT_SIZE) for p in FALLBACK_FONTS if p.exists()]
        self.cell_width = self.regular.getlength("M")
        self.line_height = int(FONT_SIZE * 1.6)

    @staticmethod
    def has(font, char):
        missing = font.getmask("\U0010FFFD")
        glyph = font.getmask(char)
        return (glyph.size, bytes(glyph)) != (missing.size, bytes(missing))

    def for_char(self, char, bold, italic):
        font = self.bold if bold else self.italic if italic else self.regular
        if self.has(font, char):
            return font
        return next((f for f in self.fallbacks if self.has(f, char)), font)


def width_of(char):
    return 2 if unicodedata.east_asian_width(char) in ("W", "F") else 1


def draw_picture(blocks, output):
    """Blocks of (caption, lines) or (caption, lines, columns): a block with
    columns has a mark where a row of that many cells ends."""
    fonts = Fonts()
    rows, edges = [], []
    for caption, lines, *columns in blocks:
        if rows:
            rows.append([])
            edges.append(None)
        rows.append([(ch, (CAPTION, None, False, True, False)) for ch in "# " + caption])
        edges.append(None)
        rows.extend(cells(line) for line in lines)
        edges.extend([columns[0] if columns else None] * len(lines))

    pad_x, pad_y, bar = 24, 20, 30
    columns = max([sum(width_of(ch) for ch, _ in row) for row in rows] + [e for e in edges if e])
    width = int(pad_x * 2 + columns * fonts.cell_width)
    height = bar + pad_y * 2 + len(rows) * fonts.line_height
    image = Image.new("RGB", (width, height), BACKGROUND)
    draw = ImageDraw.Draw(image)

    # A window frame, so the picture reads as a terminal.
    draw.rectangle([0, 0, width, bar], fill=(44, 47, 58))
    for n, colour in enumerate([(237, 106, 94), (245, 191, 79), (98, 197, 84)]):
        x = 16 + n * 20
        draw.ellipse([x - 6, bar // 2 - 6, x + 6, bar // 2 + 6], fill=colour)

    y = bar + pad_y
    for row, edge in zip(rows, edges):
        if edge:
            x = pad_x + edge * fonts.cell_width
            for dash in range(0, fonts.line_height, 6):
                draw.line([x, y + dash, x, y + dash + 2], fill=CAPTION)
        x = float(pad_x)
        for char, (fg, bg, bold, italic, underline) in row:
            cell = fonts.cell_width * width_of(char)
            if bg is not None:
                draw.rectangle([x, y, x + cell, y + fonts.line_height], fill=bg)
            # Block characters and the powerline arrow fill the whole line
            # height, as a terminal draws them.
            if char == "\ue0b0":
                draw.polygon([(x, y), (x + cell, y + fonts.line_height / 2), (x, y + fonts.line_height)], fill=fg)
            elif char in "█░":
                box = [x, y + 2, x + cell - 1, y + fonts.line_height - 3]
                if char == "█":
                    draw.rectangle(box, fill=fg)
                else:
                    draw.rectangle(box, fill=tuple((c + 2 * b) // 3 for c, b in zip(fg, BACKGROUND)))
            else:
                font = fonts.for_char(char, bold, italic)
                glyph_top = (fonts.line_height - FONT_SIZE * 1.2) / 2
                draw.text((x, y + glyph_top), char, font=font, fill=fg)
            if underline:
                draw.line([x, y + fonts.line_height - 4, x + cell, y + fonts.line_height - 4], fill=fg)
            x += cell
        y += fonts.line_height
    image.save(output)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--vexel", type=Path, default=REPO / "build" / "vexel")
    parser.add_argument("--output", type=Path, default=REPO / "docs" / "status-line.png")
    parser.add_argument("--presets", type=Path, default=REPO / "docs" / "presets")
    parser.add_argument("--widths", type=Path, default=REPO / "docs" / "widths.png")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="vexel-screenshot-") as folder:
        session, env = prepare(Path(folder))
        blocks = [(f"examples/{name}", render(args.vexel, name, session, env)) for name in EXAMPLES]
        presets = [(name, render(args.vexel, f"{name}.toml", session, env)) for name in preset_names(args.vexel)]
        widths = [(f"COLUMNS={columns}: {WIDTHS_PRESET}",
                   render(args.vexel, f"{WIDTHS_PRESET}.toml", session, env, columns), columns)
                  for columns in WIDTHS]
    for caption, lines, *_ in blocks + presets + widths:
        print(caption)
        print("\n".join(lines))
    draw_picture(blocks, args.output)
    print(f"wrote {args.output}")
    args.presets.mkdir(parents=True, exist_ok=True)
    for name, lines in presets:
        output = args.presets / f"{name}.png"
        draw_picture([(f"vexel init --preset {name}", lines)], output)
        print(f"wrote {output}")
    draw_picture(widths, args.widths)
    print(f"wrote {args.widths}")


if __name__ == "__main__":
    main()
