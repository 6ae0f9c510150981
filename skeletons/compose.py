"""Composes qarn's two skeletons, skel.qrn (compressed tables) and fastskel.qrn (-f, -F and -D),
from the parts in skeletons/parts, one file per concern of the scanner.

A part is C text with three kinds of line of its own, which are never copied:
  @# ...          a note for whoever edits the part
  @@ piece NAME   begins the piece NAME of the part; ORDER below names pieces as part:NAME
  @@ both         the lines that follow go into both skeletons (so does every line at first)
  @@ compressed   the lines that follow go into skel.qrn only
  @@ full         the lines that follow go into fastskel.qrn only
A piece ends at the next "@@ piece" line or at the end of its file, and the next piece begins
again with "@@ both". Each skeleton is the pieces of ORDER, in that order, with the lines meant
for it, after a line that tells a reader of the file to edit the parts; the "%% name" lines
that divide a skeleton into sections stand in the parts like any other line.

  python3 compose.py OUT_DIR       writes skel.qrn and fastskel.qrn into OUT_DIR
  python3 compose.py --check DIR   exits 1, naming them, when the files in DIR differ from what
                                   the parts give

The build writes them beside qarn; the copies in skeletons/ (which qarn finds through QARNPATH
and which are installed from the build) are written with "python3 skeletons/compose.py
skeletons" after a change to a part, and tests/skeletons/test_composed.py checks both."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
PARTS = os.path.join(HERE, "parts")

# The pieces of both skeletons in order; a piece may hold lines for one skeleton only.
ORDER = [
    "header",
    "interface:linkage",
    "reentrant:names",
    "interface:declarations",
    "token_text",
    "reject:macro",
    "tables:names",
    "reentrant:state",
    "interface:hooks",
    "buffers",
    "condition_stack",
    "buffers:destroy",
    "reentrant:accessors",
    "compressed_walk",
    "input:buffer_growth",
    "full_tables",
    "input:reading",
    "scan:cold_paths",
    "scan:loop",
    "compressed_loop",
    "fast_loops",
    "scan:dispatch",
    "compressed_loop:selection",
    "fast_loops:table_loops",
    "scan:actions",
]

TARGETS = {"skel.qrn": "compressed", "fastskel.qrn": "full"}


def read_pieces(part):
    """The pieces of one part file: {name: [(target, line), ...]}; the text before the first
    "@@ piece" line is the piece named after the file."""
    pieces, name, target = {}, part, "both"
    pieces[name] = []
    with open(os.path.join(PARTS, part + ".qrn"), encoding="latin-1", newline="") as f:
        for line in f:
            if line.startswith("@#"):
                continue
            if line.startswith("@@"):
                words = line[2:].split()
                if words[:1] == ["piece"] and len(words) == 2:
                    name, target = words[1], "both"
                    if name in pieces:
                        sys.exit(f"{part}.qrn: piece {name} twice")
                    pieces[name] = []
                elif len(words) == 1 and words[0] in ("both", "compressed", "full"):
                    target = words[0]
                else:
                    sys.exit(f"{part}.qrn: unknown line {line.rstrip()!r}")
                continue
            pieces[name].append((target, line))
    return pieces


def compose():
    """{file name: text} for both skeletons."""
    cache, used = {}, set()
    texts = {name: [] for name in TARGETS}
    for entry in ORDER:
        part, _, piece = entry.partition(":")
        if part not in cache:
            cache[part] = read_pieces(part)
        piece = piece or part
        if piece not in cache[part]:
            sys.exit(f"{part}.qrn has no piece {piece}")
        used.add((part, piece))
        for name, kind in TARGETS.items():
            texts[name] += [line for target, line in cache[part][piece]
                            if target in ("both", kind)]
    for part, pieces in cache.items():
        for piece in pieces:
            if (part, piece) not in used and pieces[piece]:
                sys.exit(f"{part}.qrn: piece {piece} is in no skeleton")
    unused = {f[:-4] for f in os.listdir(PARTS) if f.endswith(".qrn")} - set(cache)
    if unused:
        sys.exit(f"parts in no skeleton: {sorted(unused)}")
    # Text before a skeleton's first "%%" line is never copied into a scanner.
    note = ("Composed by skeletons/compose.py from skeletons/parts: edit the parts, not this file,"
            " and compose again.\n")
    return {name: note + "".join(lines) for name, lines in texts.items()}


def main(argv):
    check = argv[1:2] == ["--check"]
    args = argv[2:] if check else argv[1:]
    if len(args) != 1:
        sys.exit(__doc__)
    out_dir = args[0]
    differing = []
    for name, text in compose().items():
        path = os.path.join(out_dir, name)
        if check:
            try:
                with open(path, encoding="latin-1", newline="") as f:
                    same = f.read() == text
            except OSError:
                same = False
            if not same:
                differing.append(path)
        else:
            with open(path, "w", encoding="latin-1", newline="") as f:
                f.write(text)
    if differing:
        print("not what skeletons/parts give (rerun skeletons/compose.py): " + ", ".join(differing))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
