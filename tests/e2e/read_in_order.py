"""read_in_order.py SPOKEN EXPECTED

Whether the utterances in SPOKEN that come before the report line ("Время работы: ...") end
with the lines of EXPECTED, in order, each once (but the line or two that a say-all started
again after a stall reads again): what a screen reader's say-all read. Orca counts a run of
four or more brackets ("4 right paren characters" in Orca 43, "4 ) characters" in Orca 48);
both sides are counted the same way before they are compared.
"""
import re
import sys

NAMES = {"left paren": "(", "right paren": ")"}


def as_spoken(line):
    """A listing line as Orca speaks it, a run of brackets as "4 ) characters" (Orca 48)."""
    line = re.sub(r"([()])\1{3,}", lambda m: " %d %s characters" % (len(m.group(0)), m.group(1)),
                  line)
    return " ".join(line.split())


def heard(utterance):
    """An utterance with Orca 43's names of the brackets ("4 right paren characters")."""
    utterance = re.sub(r"(\d+) (left paren|right paren) characters",
                       lambda m: "%s %s characters" % (m.group(1), NAMES[m.group(2)]), utterance)
    return " ".join(utterance.split())


def main(spoken_path, expected_path):
    with open(spoken_path, encoding="utf-8") as f:
        # "plus": Orca's echo of the key that starts say-all again after a stall.
        spoken = [heard(line) for line in f if line.strip() and line.strip() != "plus"]
    with open(expected_path, encoding="utf-8") as f:
        expected = [as_spoken(line) for line in f if line.strip()]
    end = next((i for i, line in enumerate(spoken) if line.startswith("Время работы")), None)
    if end is None:
        print("the report line was not read")
        return 1
    # The expected lines, matched in order from the last utterances before the report line.
    # A say-all started again after a stall reads again the line or two before it: those
    # repeats are passed over.
    start = next((i for i in range(end - 1, -1, -1) if spoken[i] == expected[0]), None)
    if start is None:
        print("the first line, %r, was not read" % expected[0])
        return 1
    due = 0
    for got in spoken[start:end]:
        if due < len(expected) and got == expected[due]:
            due += 1
        elif got not in expected[max(0, due - 2):due]:
            print("line %d of %d: read %r where %r was due" %
                  (due + 1, len(expected), got, expected[min(due, len(expected) - 1)]))
            return 1
    if due < len(expected):
        print("only %d of the %d lines were read" % (due, len(expected)))
        return 1
    print("%d lines read in order, then the report line" % len(expected))
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
