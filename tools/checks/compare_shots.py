#!/usr/bin/python3
"""Compares two folders of window grabs picture by picture.

    tools/checks/compare_shots.py BEFORE AFTER [DIFF]

Prints each picture that differs (size, or the number of changed pixels and their box) and
each one present on one side only; with DIFF, writes the changed pixels of each differing
picture there in red over a grey copy. Exit status 1 when anything differs.
"""
import sys
from pathlib import Path

try:
    from PIL import Image
except ImportError:  # Debian: python3-pil
    sys.exit("compare_shots: needs python3-pil")


def compare(before: Path, after: Path, diff_dir):
    a = Image.open(before).convert("RGB")
    b = Image.open(after).convert("RGB")
    if a.size != b.size:
        return f"size {a.size[0]}x{a.size[1]} -> {b.size[0]}x{b.size[1]}"
    pa, pb = a.load(), b.load()
    changed = []
    for y in range(a.size[1]):
        for x in range(a.size[0]):
            if pa[x, y] != pb[x, y]:
                changed.append((x, y))
    if not changed:
        return None
    xs = [x for x, _ in changed]
    ys = [y for _, y in changed]
    if diff_dir:
        out = b.convert("L").convert("RGB")
        po = out.load()
        for x, y in changed:
            po[x, y] = (255, 0, 0)
        out.save(diff_dir / after.name)
    return (f"{len(changed)} pixels in x {min(xs)}..{max(xs)}, y {min(ys)}..{max(ys)}")


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    before, after = Path(sys.argv[1]), Path(sys.argv[2])
    diff_dir = Path(sys.argv[3]) if len(sys.argv) == 4 else None
    if diff_dir:
        diff_dir.mkdir(parents=True, exist_ok=True)
    names_a = {p.name for p in before.glob("*.png")}
    names_b = {p.name for p in after.glob("*.png")}
    differs = False
    for name in sorted(names_a | names_b):
        if name not in names_b or name not in names_a:
            print(f"{name}: only in {before if name in names_a else after}")
            differs = True
            continue
        verdict = compare(before / name, after / name, diff_dir)
        if verdict:
            print(f"{name}: {verdict}")
            differs = True
    print("identical" if not differs else "differs")
    sys.exit(1 if differs else 0)


if __name__ == "__main__":
    main()
