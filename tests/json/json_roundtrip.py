#!/usr/bin/env python3
"""Independent reference for the JSON round-trip test.

  json_roundtrip.py generate OUT   writes JSON texts made by Python's json module, one a line
  json_roundtrip.py check IN OURS  exits 0 when every line of OURS reads as the same value as
                                   the line of IN it was written from
"""
import json
import math
import random
import sys


def random_string(rng):
    pools = [
        lambda: chr(rng.randrange(0, 0x80)),
        lambda: chr(rng.randrange(0x80, 0x800)),
        lambda: chr(rng.randrange(0x800, 0xD800)),
        lambda: chr(rng.randrange(0x10000, 0x110000)),
        lambda: rng.choice('"\\/\b\f\n\r\t'),
    ]
    return "".join(rng.choice(pools)() for _ in range(rng.randrange(0, 12)))


def random_number(rng):
    kind = rng.randrange(5)
    if kind == 0:
        return rng.randrange(-10**6, 10**6)
    if kind == 1:
        return rng.randrange(-2**63, 2**63)
    if kind == 2:
        return rng.uniform(-1e6, 1e6)
    if kind == 3:
        return math.ldexp(rng.random(), rng.randrange(-1070, 1020)) * rng.choice((1, -1))
    return rng.choice((0.5, 100000, 1234567, 0.00001, 1e21, 1e-7, -0.0, 123.456))


def random_value(rng, depth=0):
    kind = rng.randrange(7 if depth < 4 else 5)
    if kind == 0:
        return random_string(rng)
    if kind == 1:
        return random_number(rng)
    if kind == 2:
        return rng.choice((True, False))
    if kind == 3:
        return None
    if kind == 4:
        return random_number(rng)
    if kind == 5:
        return [random_value(rng, depth + 1) for _ in range(rng.randrange(0, 5))]
    return {random_string(rng): random_value(rng, depth + 1) for _ in range(rng.randrange(0, 5))}


def same(a, b):
    if isinstance(a, bool) or isinstance(b, bool):
        return a is b
    if isinstance(a, (int, float)) and isinstance(b, (int, float)):
        # Python reads -0 as the integer 0, which has no sign; floats keep theirs.
        if isinstance(a, int) or isinstance(b, int):
            return float(a) == float(b)
        return a == b and math.copysign(1, a) == math.copysign(1, b)
    if isinstance(a, list) and isinstance(b, list):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    if isinstance(a, dict) and isinstance(b, dict):
        return a.keys() == b.keys() and all(same(a[k], b[k]) for k in a)
    return a == b


def main():
    if sys.argv[1] == "generate":
        rng = random.Random(20240601)
        with open(sys.argv[2], "w", encoding="utf-8") as out:
            for i in range(400):
                text = json.dumps(random_value(rng), ensure_ascii=bool(i % 2))
                out.write(text.replace("\u2028", "\\u2028").replace("\u2029", "\\u2029") + "\n")
        return 0
    with open(sys.argv[2], encoding="utf-8") as ref, open(sys.argv[3], encoding="utf-8") as ours:
        failures = 0
        for n, (a, b) in enumerate(zip(ref, ours), 1):
            if not same(json.loads(a), json.loads(b)):
                failures += 1
                print(f"line {n}: {a.strip()[:200]} became {b.strip()[:200]}")
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
