#!/usr/bin/env python3
"""Drives a running game to its game screen for the start-up benchmark, as a player would:
clicks through the intro and New Game and closes the account window (the game then starts
unrated); with "full-game" it then plays legal moves until the board is full and closes the
boxes the end of the game shows.

    game_screen.py WINDOW PID new-game|full-game

The board is read from the window's pixels (xwd): a cell counts as taken when its pixels
differ from the same cell on the empty board, grabbed before New Game. Needs xdotool and xwd.
"""
import random
import struct
import subprocess
import sys
import time

# Layout of the main window at scale 1: the intro, New Game, the board's top-left cell.
INTRO = (350, 300)
NEW_GAME = (85, 207)
BOARD_X, BOARD_Y, CELL = 191, 71, 40
# Points around a cell's centre: on a piece's body, clear of its number and of the frames.
RING = [(0, -13), (13, 0), (-13, 0), (0, 13), (-9, -9), (9, 9), (9, -9), (-9, 9)]


def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True)


def click(window, x, y):
    xdotool("mousemove", "--window", window, x, y, "click", 1)


def click_cell(window, col, row):
    click(window, BOARD_X + CELL * col + CELL // 2, BOARD_Y + CELL * row + CELL // 2)


def grab(window):
    """The ring's colours of the 64 cells, row by row."""
    image = subprocess.run(["xwd", "-id", window, "-silent"], capture_output=True,
                           check=True).stdout
    header = struct.unpack(">25I", image[:100])
    if header[11] != 32:
        raise SystemExit("needs a 24-bit screen")
    offset, stride = header[0] + header[19] * 12, header[12]
    little = header[7] == 0
    cells = []
    for row in range(8):
        for col in range(8):
            x = BOARD_X + CELL * col + CELL // 2
            y = BOARD_Y + CELL * row + CELL // 2
            ring = []
            for dx, dy in RING:
                i = offset + (y + dy) * stride + (x + dx) * 4
                pixel = image[i:i + 4] if little else image[i:i + 4][::-1]
                ring.append((pixel[2], pixel[1], pixel[0]))
            cells.append(ring)
    return cells


def taken(cells, empty):
    def differs(p, q):
        return sum(abs(a - b) for a, b in zip(p, q)) > 60
    return tuple(sum(differs(p, q) for p, q in zip(cell, blank)) >= 4
                 for cell, blank in zip(cells, empty))


def legal_moves(board):
    moves = []
    for row in range(8):
        for col in range(8):
            if not board[row * 8 + col]:
                continue
            for dc, dr in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                c, r = col + dc, row + dr
                while 0 <= c < 8 and 0 <= r < 8 and not board[r * 8 + c]:
                    moves.append((col, row, c, r))
                    c, r = c + dc, r + dr
    return moves


def settled(window, empty, before, limit_s=4.0):
    """The board once it has changed from before and stayed the same for half a second (the
    slide, the removal and the deal are over); the last board seen after limit_s."""
    last, same, start = None, 0, time.monotonic()
    while time.monotonic() - start < limit_s:
        board = taken(grab(window), empty)
        same = same + 1 if board == last else 0
        last = board
        if same >= 5 and board != before:
            return board
        time.sleep(0.1)
    return last


def visible_windows(pid):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                           capture_output=True, text=True).stdout.split()
    return len(found)


def main():
    window, pid, mode = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    click(window, *INTRO)
    time.sleep(1)
    empty = grab(window) if mode == "full-game" else None
    click(window, *NEW_GAME)
    time.sleep(1.5)
    xdotool("key", "Escape")
    if mode != "full-game":
        return
    started = time.monotonic()
    chooser = random.Random(26)
    board = settled(window, empty, None)
    moves = 0
    while sum(board) < 64:
        if time.monotonic() - started > 600:
            raise SystemExit("the game did not end within 10 minutes")
        options = legal_moves(board)
        if not options:
            raise SystemExit("no move on a board that is not full")
        col, row, to_col, to_row = chooser.choice(options)
        click_cell(window, col, row)
        click_cell(window, to_col, to_row)
        board = settled(window, empty, board)
        moves += 1
    # The end of the game opens its boxes (World Top Ten, champions) within moments; each is
    # answered with its default button.
    for _ in range(30):
        if visible_windows(pid) > 1:
            break
        time.sleep(0.1)
    for _ in range(20):
        if visible_windows(pid) <= 1:
            break
        xdotool("key", "Return")
        time.sleep(1)
    print(f"full game: {moves} moves in {time.monotonic() - started:.0f} s", file=sys.stderr)


if __name__ == "__main__":
    main()
