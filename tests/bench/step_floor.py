#!/usr/bin/env python3
"""The fewest bytes a terminal needs to change one screen into another.

    step_floor.py BEFORE AFTER COLUMN,ROW COLUMN,ROW

BEFORE and AFTER are screens as `tmux capture-pane -p -e` prints them (80 x 25 here), the
two positions the cursor's before and after (tmux's 0-based cursor_x,cursor_y). Prints the
floor in bytes.

What is counted: every cell that differs is written (its character's UTF-8 bytes) or erased
to the end of its row (EL, ESC [ K, where the rest of the row is blank); the cursor gets there
by the cheapest of the moves an xterm-like terminal has: CUP in its shortest form, VPA and
HPA, CR, LF (a pure line feed: the program's terminal does not turn LF into CR LF), BS, CUF,
CUB, CUU, CUD, or by writing the unchanged cells over themselves; before a cell in another
attribute, the shortest SGR that sets it; at the end the cursor is where the program leaves
it. The rows are changed from the top down. Blanks that differ only in how the capture shows
an erased cell are the same cell.
"""
import re
import sys

COLUMNS, ROWS = 80, 25
SGR = re.compile(r"\x1b\[([0-9;]*)m")


def parse_sgr(params, state):
    fg, bg, flags = state
    flags = set(flags)
    codes = [int(p) if p else 0 for p in params.split(";")] if params else [0]
    i = 0
    while i < len(codes):
        c = codes[i]
        if c == 0:
            fg, bg, flags = None, None, set()
        elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
            if c == 38:
                fg = "5;%d" % codes[i + 2]
            else:
                bg = "5;%d" % codes[i + 2]
            i += 2
        elif 30 <= c <= 37 or 90 <= c <= 97:
            fg = str(c)
        elif 40 <= c <= 47 or 100 <= c <= 107:
            bg = str(c)
        elif c == 39:
            fg = None
        elif c == 49:
            bg = None
        elif c in (1, 2, 3, 4, 5, 7, 8, 9):
            flags.add(c)
        elif c in (22, 23, 24, 25, 27, 28, 29):
            flags.discard({22: 1, 23: 3, 24: 4, 25: 5, 27: 7, 28: 8, 29: 9}[c])
            if c == 22:
                flags.discard(2)
        i += 1
    return (fg, bg, frozenset(flags))


def parse_screen(text):
    rows = []
    state = (None, None, frozenset())
    for line in text.split("\n")[:ROWS]:
        cells = []
        pos = 0
        while pos < len(line):
            m = SGR.match(line, pos)
            if m:
                state = parse_sgr(m.group(1), state)
                pos = m.end()
                continue
            if line[pos] == "\x1b":  # another sequence: no cell
                m = re.match(r"\x1b(\[[0-9;?]*[ -/]*[@-~]|[()][0-9A-Za-z]|.)", line[pos:])
                pos += len(m.group(0)) if m else 1
                continue
            cells.append((line[pos], state))
            pos += 1
        cells += [(" ", (None, None, frozenset()))] * (COLUMNS - len(cells))
        rows.append(cells[:COLUMNS])
    while len(rows) < ROWS:
        rows.append([(" ", (None, None, frozenset()))] * COLUMNS)
    return rows


def sgr_params(attr):
    fg, bg, flags = attr
    p = [str(f) for f in sorted(flags)]
    if fg:
        p.append(fg if not fg.startswith("5;") else "38;" + fg)
    if bg:
        p.append(bg if not bg.startswith("5;") else "48;" + bg)
    return p


def sgr_cost(current, wanted):
    if current == wanted:
        return 0
    fresh = ";".join(["0"] + sgr_params(wanted)) if sgr_params(wanted) else ""
    best = len("\x1b[" + fresh + "m")
    # Or only what changes, where nothing must be switched off.
    cf, cb, cflags = current
    wf, wb, wflags = wanted
    if cflags <= wflags:
        p = [str(f) for f in sorted(wflags - cflags)]
        if wf != cf:
            p.append("39" if wf is None else (wf if not wf.startswith("5;") else "38;" + wf))
        if wb != cb:
            p.append("49" if wb is None else (wb if not wb.startswith("5;") else "48;" + wb))
        best = min(best, len("\x1b[" + ";".join(p) + "m"))
    return best


def blank(cell, normal):
    return cell[0] == " " and cell[1] in (normal, (None, None, frozenset()))


def same(a, b, normal):
    return a == b or (blank(a, normal) and blank(b, normal))


def csi(n):
    return 0 if n == 0 else len("\x1b[%sC" % ("" if n == 1 else n))


def move_cost(r0, c0, r1, c1):
    """Bytes to take the cursor from (r0, c0) to (r1, c1), 1-based."""
    if (r0, c0) == (r1, c1):
        return 0
    cup = len("\x1b[%s%sH" % ("" if r1 == 1 and c1 == 1 else r1, "" if c1 == 1 else ";%d" % c1))
    dv = r1 - r0
    vertical = [(0, c0)] if dv == 0 else []
    if dv:
        vertical.append((len("\x1b[%dd" % r1), c0))  # VPA keeps the column
        vertical.append((csi(abs(dv)), c0))          # CUD / CUU
        if dv > 0:
            vertical.append((dv, c0))                # LF
    best = cup
    for cost, col in vertical:
        dh = c1 - min(col, COLUMNS)
        horizontal = [0] if dh == 0 else [len("\x1b[%dG" % c1), csi(abs(dh))]
        if c1 == 1:
            horizontal.append(1)                     # CR
        if dh < 0:
            horizontal.append(-dh)                   # BS
        best = min(best, cost + min(horizontal))
    return best


def floor(before, after, cursor_before, cursor_after):
    normal = most_common_attr(after)
    start = (cursor_before[1] + 1, cursor_before[0] + 1)
    # States after each row: (column, attribute) -> bytes, with the row the cursor is on.
    states = {(start[1], normal): 0}
    row_at = start[0]
    for r in range(ROWS):
        changed = [c for c in range(COLUMNS) if not same(before[r][c], after[r][c], normal)]
        if not changed:
            continue
        states = change_row(states, row_at, r + 1, after[r], changed, normal)
        row_at = r + 1
    end_r, end_c = cursor_after[1] + 1, cursor_after[0] + 1
    return min(cost + move_cost(row_at, col, end_r, end_c) for (col, _), cost in states.items())


def most_common_attr(screen):
    counts = {}
    for row in screen:
        for ch, attr in row:
            if ch != " ":
                counts[attr] = counts.get(attr, 0) + 1
    return max(counts, key=counts.get)


def change_row(states, row_from, row, cells, changed, normal):
    """The cheapest ways to change one row: dynamic programming over the columns."""
    first, last = changed[0] + 1, changed[-1] + 1
    is_changed = set(c + 1 for c in changed)
    inf = float("inf")
    # best[(col, attr)]: bytes with every changed cell left of col done, cursor at col.
    best = {}
    for (col, attr), cost in states.items():
        for k in range(1, first + 1):
            key = (k, attr)
            best[key] = min(best.get(key, inf), cost + move_cost(row_from, col, row, k))
    done = {}
    for col in range(1, COLUMNS + 2):
        for attr in list({a for (c, a) in best if c == col}):
            cost = best[(col, attr)]
            if col > last:
                done[(col, attr)] = min(done.get((col, attr), inf), cost)
                continue
            # The rest of the row blank: erase it (in the normal attribute).
            if all(blank(cells[c - 1], normal) for c in range(col, COLUMNS + 1)):
                e = cost + sgr_cost(attr, normal) + 3
                done[(col, normal)] = min(done.get((col, normal), inf), e)
            # Write the cell (changed, or over itself).
            ch, cattr = cells[col - 1]
            if blank(cells[col - 1], normal):
                cattr = normal  # an erased blank is a blank of the normal attribute
            w = cost + sgr_cost(attr, cattr) + len(ch.encode())
            key = (col + 1, cattr)
            best[key] = min(best.get(key, inf), w)
            # Skip unchanged cells.
            nxt = col
            while nxt <= COLUMNS and nxt not in is_changed:
                nxt += 1
                key = (nxt, attr)
                best[key] = min(best.get(key, inf), cost + csi(nxt - col))
    return done


def main(argv):
    before = parse_screen(open(argv[0], encoding="utf-8").read())
    after = parse_screen(open(argv[1], encoding="utf-8").read())
    cb = tuple(int(v) for v in argv[2].split(","))
    ca = tuple(int(v) for v in argv[3].split(","))
    print(floor(before, after, cb, ca))


if __name__ == "__main__":
    main(sys.argv[1:])
