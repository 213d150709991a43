"""Writes Python's strict UTF-8 verdicts for the string tests.

Output on stdout: a bitmap of 2**24 bits for every 3-byte sequence (bit
a<<16|b<<8|c set when valid), then 2**16 bits for the 2-byte and 256 bits for
the 1-byte sequences, then sampled 4-byte sequences, five bytes each (the
sequence and 1 or 0).
"""
import codecs
import random
import sys


def valid(data):
    try:
        data.decode("utf-8", "strict")
        return True
    except UnicodeDecodeError:
        return False


def main():
    one = bytearray(32)
    single = [valid(bytes((c,))) for c in range(256)]
    for c in range(256):
        if single[c]:
            one[c >> 3] |= 1 << (c & 7)
    two = bytearray(1 << 13)
    three = bytearray(1 << 21)
    for i in range(1 << 16):
        if valid(bytes((i >> 8, i & 255))):
            two[i >> 3] |= 1 << (i & 7)
    for a in range(256):
        for b in range(256):
            prefix = bytes((a, b))
            i = (a << 8) | b
            # Let the decoder say how much of the prefix stands on its own.
            try:
                _, used = codecs.utf_8_decode(prefix, "strict", False)
            except UnicodeDecodeError:
                continue
            base = i << 8
            if used == 2:
                for c in range(256):
                    if single[c]:
                        j = base | c
                        three[j >> 3] |= 1 << (j & 7)
            elif used == 1:
                # A complete first character: the rest is a 2-byte sequence.
                for c in range(256):
                    k = (b << 8) | c
                    if two[k >> 3] >> (k & 7) & 1:
                        j = base | c
                        three[j >> 3] |= 1 << (j & 7)
            else:
                for c in range(256):
                    if valid(prefix + bytes((c,))):
                        j = base | c
                        three[j >> 3] |= 1 << (j & 7)
    rng = random.Random(4096)
    samples = bytearray()
    for _ in range(200000):
        lead = rng.choice((rng.randrange(0xE0, 0x100), rng.randrange(0xF0, 0xF5)))
        seq = bytes([lead] + [rng.choice((rng.randrange(0x80, 0xC0), rng.randrange(256))) for _ in range(3)])
        samples += seq + bytes((1 if valid(seq) else 0,))
    out = sys.stdout.buffer
    out.write(three)
    out.write(two)
    out.write(one)
    out.write(samples)


main()
