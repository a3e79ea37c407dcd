"""Dense screens of text of several kinds, drawn with ImageMagick, for the benchmarks that measure reading
them (reader_cpu.py, capture_cost.py). Each kind draws a screen of `width` x `height`; `page` picks what it
says (every page's lines differ from every other's) and `changed` is one line of it drawn otherwise, as a
screen captured again after one line changed:
  - terminals: four panes of 13-pixel monospace text, light on dark grounds;
  - log: a log viewer, 18-pixel monospace lines on rows 24 pixels apart whose grounds alternate: lines
    tall enough (ascenders to descenders) to be read at their size, not enlarged;
  - sheet: a spreadsheet, numbers, amounts, percentages and dates in cells of a grey grid, a header row
    and a column of row numbers on a grey ground.

    draw(kind, path, width, height, page=0, changed=False)
"""

import subprocess

KINDS = ("terminals", "log", "sheet")


def words(n, seed):
    vocabulary = ("build target release cmake linker warning error commit merge branch status origin "
                  "process memory thread socket folder arquivo relatorio receita usuario senha config "
                  "python install update kernel module driver network packet server client request").split()
    state = seed * 2654435761 % 4294967296
    out = []
    for _ in range(n):
        state = (state * 1103515245 + 12345) % 2147483648
        out.append(vocabulary[state % len(vocabulary)])
    return out


def escaped(text):
    return text.replace("%", "%%").replace("\\", "\\\\")


def pane_lines(pane, count, changed=None):
    lines = []
    for row in range(count):
        n = pane * 1000 + row
        text = f"{n:5d} {' '.join(words(9 + row % 8, n))} {(n * 7919) % 100000:05d}"
        if changed == (pane, row):
            text = f"{n:5d} this line alone was changed since the last capture 4242"
        lines.append(text)
    return lines


def terminals(width, height, page, changed):
    """Four panes of 13-pixel monospace text on dark grounds, every line different."""
    gap, pitch, title = 4, 17, 26
    w, h = (width - gap) // 2, (height - gap) // 2
    command = ["-size", f"{width}x{height}", "xc:#2b2b2b", "-font", "DejaVu-Sans-Mono",
               "-pointsize", "10"]  # 10 points at 96 dpi: 13 pixels
    for pane in range(4):
        x, y = (pane % 2) * (w + gap), (pane // 2) * (h + gap)
        command += ["-fill", "#1d1f21", "-draw", f"rectangle {x},{y} {x + w - 1},{y + h - 1}",
                    "-fill", "#3c3f41", "-draw", f"rectangle {x},{y} {x + w - 1},{y + title - 1}",
                    "-fill", "#dcdcdc", "-annotate", f"+{x + w // 2 - 60}+{y + 18}", f"terminal {pane + 1}"]
        count = (h - title - 8) // pitch
        text = "\n".join(line[: (w - 16) // 8]
                         for line in pane_lines(4 * page + pane, count, (4 * page + 2, 11) if changed else None))
        command += ["-fill", "#d3d7cf", "-interline-spacing", str(pitch - 13),
                    "-annotate", f"+{x + 8}+{y + title + 16}", escaped(text)]
    return command


def log(width, height, page, changed):
    """A log viewer: one line a row, the rows' grounds alternating."""
    title, pitch = 28, 24
    command = ["-size", f"{width}x{height}", "xc:#ffffff", "-font", "DejaVu-Sans-Mono", "-pointsize", "18",
               "-fill", "#e4e7eb", "-draw", f"rectangle 0,0 {width - 1},{title - 1}",
               "-fill", "#30343a", "-annotate", "+12+19", f"registros - servidor-{page}.log"]
    rows = (height - title) // pitch
    levels = ("INFO ", "DEBUG", "WARN ", "INFO ", "ERROR", "INFO ")
    for row in range(1, rows, 2):
        y = title + row * pitch
        command += ["-fill", "#eef2f7", "-draw", f"rectangle 0,{y} {width - 1},{y + pitch - 1}"]
    command += ["-fill", "#1f2328"]
    for row in range(rows):
        n = page * 1000 + row
        text = (f"2025-03-{14 + page % 10:02d} 10:{row % 60:02d}:{(n * 37) % 60:02d}.{(n * 7919) % 1000:03d} "
                f"{levels[n % len(levels)]} [worker-{n % 8}] {' '.join(words(14 + n % 9, n))} "
                f"id={(n * 104729) % 1000000:06d}")
        if changed and row == rows // 2:
            text = (f"2025-03-{14 + page % 10:02d} 10:{row % 60:02d}:00.000 WARN  [worker-0] this line alone was "
                    f"changed since the last capture 4242")
        command += ["-annotate", f"+10+{title + row * pitch + 18}", escaped(text[: (width - 20) // 11])]
    return command


def sheet(width, height, page, changed):
    """A spreadsheet: a formula bar, a header row, row numbers and a grid of cells of numbers."""
    bar, head, pitch, numbers, column = 30, 24, 21, 44, 96
    columns = (width - numbers) // column
    rows = (height - bar - head) // pitch
    command = ["-size", f"{width}x{height}", "xc:#ffffff", "-font", "DejaVu-Sans", "-pointsize", "9",
               "-fill", "#f3f3f3", "-draw", f"rectangle 0,0 {width - 1},{bar + head - 1}",
               "-draw", f"rectangle 0,0 {numbers - 1},{height - 1}",
               "-fill", "#202020", "-annotate", "+8+20", "fx", "-annotate", "+40+20", f"=SOMA(B2:B{rows + page})",
               "-stroke", "#d0d0d0", "-strokewidth", "1", "-fill", "none"]
    for c in range(columns + 1):
        x = numbers + c * column
        command += ["-draw", f"line {x},{bar} {x},{height - 1}"]
    for r in range(rows + 1):
        y = bar + head + r * pitch
        command += ["-draw", f"line 0,{y} {width - 1},{y}"]
    command += ["-stroke", "none", "-fill", "#202020"]
    for c in range(columns):
        name = chr(ord("A") + c % 26) + ("" if c < 26 else chr(ord("A") + c // 26 - 1))
        command += ["-annotate", f"+{numbers + c * column + column // 2 - 4}+{bar + 17}", name]
    for r in range(rows):
        y = bar + head + r * pitch
        command += ["-annotate", f"+10+{y + 15}", str(r + 1)]
        for c in range(columns):
            n = (page * 7 + 1) * 100000 + r * 97 + c * 31
            kind = (r + c) % 5
            if kind == 0:
                value = f"{(n * 7919) % 100000 / 100:.2f}".replace(".", ",")
            elif kind == 1:
                value = str((n * 104729) % 100)
            elif kind == 2:
                value = f"{(n * 31) % 28 + 1:02d}/{(n * 7) % 12 + 1:02d}/2025"
            elif kind == 3:
                value = f"{(n * 13) % 1000}%"
            else:
                value = f"{(n * 7919) % 1000000:,}".replace(",", ".")
            if changed and (r, c) == (rows // 2, columns // 2):
                value = "99.999"
            x = numbers + (c + 1) * column - 6 - 8 * len(value)  # right-aligned, about 8 pixels a character
            command += ["-annotate", f"+{x}+{y + 15}", escaped(value)]
    return command


def draw(kind, path, width, height, page=0, changed=False):
    command = {"terminals": terminals, "log": log, "sheet": sheet}[kind](width, height, page, changed)
    # 8-bit RGB without alpha, as the history's lossless reading copies of captures are.
    subprocess.run(["convert"] + command + ["-alpha", "off", "-depth", "8", f"PNG24:{path}"], check=True)
