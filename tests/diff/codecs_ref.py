#!/usr/bin/env python3
"""Reference side of the codec differential tests.

`vectors SEED` prints random cases with the answers of independent
implementations (hashlib, hmac, base64, zlib, the gzip program, datetime and
small reference versions written here), one per line as
    kind field field ... expected
with byte strings in hex ("-" for empty). The unit test kelvo-unit reads
them and checks the system's codecs against every line.

`check-compress FILE` reads lines "input-hex output-hex" written by the unit
test from the system's compress and checks each with zlib; it prints "ok N"
or one "FAIL ..." line per bad case.
"""
import base64
import datetime
import hashlib
import hmac
import random
import subprocess
import sys
import urllib.parse
import zlib


def hx(b):
    return b.hex() if b else "-"


def unhx(s):
    return b"" if s == "-" else bytes.fromhex(s)


# Lengths around the 64-byte block edges of MD5/SHA-1/HMAC and Base64's
# three-byte groups, plus a few large ones.
EDGE_LENGTHS = [0, 1, 2, 3, 4, 11, 12, 13, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129, 1000, 4096, 65537]


def random_bytes(rng, n):
    kind = rng.randrange(4)
    if kind == 0:
        return bytes(rng.getrandbits(8) for _ in range(n))
    if kind == 1:  # text-like, so the case-folding hash sees letters
        alphabet = b"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ \n\xe0\xe9\xff\x9a\xc0\xc9"
        return bytes(rng.choice(alphabet) for _ in range(n))
    if kind == 2:  # repetitive, good for long matches
        seed = bytes(rng.getrandbits(8) for _ in range(rng.randint(1, 9)))
        return (seed * (n // len(seed) + 1))[:n]
    return bytes(rng.choice(b"\x00\xff\x01") for _ in range(n))


def lengths(rng, extra):
    return EDGE_LENGTHS + [rng.randint(0, 300) for _ in range(extra)] + [rng.randint(300, 20000) for _ in range(4)]


# --- independent references for the system's own checksums -------------

def internet_checksum(data):
    """RFC 1071, section 4.1, as written there: 16-bit words, end-around carry."""
    total = 0
    count = len(data)
    i = 0
    while count > 1:
        total += (data[i] << 8) + data[i + 1]
        i += 2
        count -= 2
    if count > 0:
        total += data[i] << 8
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return (~total) & 0xFFFF


def crc24(data):
    """Bit-serial form of the 24-bit CRC (no table): each byte is shifted in
    most significant bit first after the register is seeded with length plus
    the first byte."""
    if not data:
        return 0
    reg = (len(data) + data[0]) & 0xFFFFFF
    for b in data:
        top = ((reg >> 16) ^ b) & 0xFF
        # the table entry for `top`, computed bit by bit
        r = 0
        v = top << 16
        for _ in range(8):
            if (r ^ v) & 0x800000:
                r = ((r << 1) ^ 0x864CFB) & 0xFFFFFF
            else:
                r = (r << 1) & 0xFFFFFF
            v <<= 1
        reg = ((reg << 8) & 0xFFFFFF) ^ r
    return reg


def fold_upper(b):
    if 97 <= b <= 122:
        return b - 32
    if 224 <= b <= 254 and b != 247:
        return b - 32
    return {154: 138, 157: 141, 158: 142, 255: 159}.get(b, b)


def case_hash(data):
    M = 0xFFFFFFFF
    k = bytes(fold_upper(b) for b in data)
    a = b = c = 0x9E3779B9

    def mix(a, b, c):
        a = ((a - b - c) & M) ^ (c >> 13)
        b = ((b - c - a) & M) ^ ((a << 8) & M)
        c = ((c - a - b) & M) ^ (b >> 13)
        a = ((a - b - c) & M) ^ (c >> 12)
        b = ((b - c - a) & M) ^ ((a << 16) & M)
        c = ((c - a - b) & M) ^ (b >> 5)
        a = ((a - b - c) & M) ^ (c >> 3)
        b = ((b - c - a) & M) ^ ((a << 10) & M)
        c = ((c - a - b) & M) ^ (b >> 15)
        return a, b, c

    i = 0
    while len(k) - i >= 12:
        a = (a + int.from_bytes(k[i:i + 4], "little")) & M
        b = (b + int.from_bytes(k[i + 4:i + 8], "little")) & M
        c = (c + int.from_bytes(k[i + 8:i + 12], "little")) & M
        a, b, c = mix(a, b, c)
        i += 12
    c = (c + len(k)) & M
    rest = k[i:][::-1]  # last byte first
    kk = list(rest) + [0] * (11 - len(rest))
    c = (c + (kk[10] << 24) + (kk[9] << 16) + (kk[8] << 8)) & M
    b = (b + (kk[7] << 24) + (kk[6] << 16) + (kk[5] << 8) + kk[4]) & M
    a = (a + (kk[3] << 24) + (kk[2] << 16) + (kk[1] << 8) + kk[0]) & M
    a, b, c = mix(a, b, c)
    return c


# --- calendar ------------------------------------------------------------

EPOCH_ORDINAL = datetime.date(1970, 1, 1).toordinal()
CYCLE_DAYS = 146097  # days in 400 Gregorian years


def day_number(y, m, d):
    """Days since 1970-01-01 through datetime, shifting years outside
    1..9999 by whole 400-year cycles (the proleptic calendar repeats)."""
    shift = 0
    while y < 1:
        y += 400
        shift -= 1
    while y > 9999:
        y -= 400
        shift += 1
    return datetime.date(y, m, d).toordinal() - EPOCH_ORDINAL + shift * CYCLE_DAYS


# --- deflate streams -------------------------------------------------------

STRATEGIES = [zlib.Z_DEFAULT_STRATEGY, zlib.Z_FILTERED, zlib.Z_HUFFMAN_ONLY, zlib.Z_RLE, zlib.Z_FIXED]


def raw_deflate(data, level, strategy, wbits=15, memlevel=8):
    c = zlib.compressobj(level, zlib.DEFLATED, -wbits, memlevel, strategy)
    return c.compress(data) + c.flush()


def gzip_raw(data, level):
    """The gzip program's output with its header and trailer removed."""
    out = subprocess.run(["gzip", "-c", "-n", "-%d" % level], input=data, stdout=subprocess.PIPE, check=True).stdout
    assert out[:3] == b"\x1f\x8b\x08" and out[3] == 0  # no optional header fields with -n
    return out[10:-8]


def deflate_inputs(rng):
    text = b" ".join(rng.choice([b"the", b"quick", b"brown", b"fox", b"jumps", b"over", b"lazy", b"dog", b"\n"])
                     for _ in range(30000))
    return [b"", b"a", bytes(range(256)) * 3, random_bytes(rng, 5000), text,
            bytes(rng.getrandbits(8) for _ in range(70000)),  # stored blocks at level 0, beyond 64K
            b"ab" * 40000, bytes(100000)]


def emit_vectors(seed):
    rng = random.Random(seed)
    out = []
    w = out.append
    for n in lengths(rng, 60):
        d = random_bytes(rng, n)
        w("md5 %s %s" % (hx(d), hashlib.md5(d).hexdigest()))
        w("sha1 %s %s" % (hx(d), hashlib.sha1(d).hexdigest()))
        w("tcp %s %d" % (hx(d), internet_checksum(d)))
        w("crc24 %s %d" % (hx(d), crc24(d)))
        w("hash %s %d" % (hx(d), case_hash(d)))
        w("b64 %s %s" % (hx(d), hx(base64.b64encode(d))))
        w("b16 %s %s" % (hx(d), hx(d.hex().upper().encode())))
        w("b2 %s %s" % (hx(d), hx("".join(format(b, "08b") for b in d).encode())))
        # Base64 with junk outside the alphabet scattered through it.
        enc = bytearray(base64.b64encode(d))
        for _ in range(rng.randint(0, 6)):
            enc.insert(rng.randint(0, len(enc)), rng.choice(b" \n\t=-*.!\x00\xff"))
        w("debase64 %s %s" % (hx(bytes(enc)), hx(d)))
        key_lens = (0, 1, 20, 63, 64, 65, 100, rng.randint(0, 200)) if n <= 300 else (10, 64, 65)
        for key_len in key_lens:
            key = random_bytes(rng, key_len)
            w("hmac-md5 %s %s %s" % (hx(key), hx(d), hmac.new(key, d, "md5").hexdigest()))
            w("hmac-sha1 %s %s %s" % (hx(key), hx(d), hmac.new(key, d, "sha1").hexdigest()))
    for _ in range(200):
        s = bytes(rng.choice(b"%%%0123456789abcdefABCDEFgxyz+ ") for _ in range(rng.randint(0, 20)))
        w("dehex %s %s" % (hx(s), hx(urllib.parse.unquote_to_bytes(s))))

    # "inflate-data" names the expected output of the "inflate" lines after it.
    inputs = deflate_inputs(rng)
    for data in inputs:
        w("inflate-data %s" % hx(data))
        for level in range(10):
            for strategy in STRATEGIES:
                w("inflate %s" % hx(raw_deflate(data, level, strategy)))
        for wbits, memlevel in ((9, 1), (12, 4), (15, 9)):
            w("inflate %s" % hx(raw_deflate(data, 9, zlib.Z_DEFAULT_STRATEGY, wbits, memlevel)))
        for level in (1, 6, 9):
            w("inflate %s" % hx(gzip_raw(data, level)))
        # Many small blocks: a flush after every chunk makes stored,
        # fixed and dynamic blocks alternate inside one stream.
        c = zlib.compressobj(6, zlib.DEFLATED, -15)
        parts = []
        for i in range(0, len(data), 997):
            parts.append(c.compress(data[i:i + 997]))
            parts.append(c.flush(rng.choice([zlib.Z_SYNC_FLUSH, zlib.Z_FULL_FLUSH, zlib.Z_NO_FLUSH])))
        parts.append(c.flush())
        w("inflate %s" % hx(b"".join(parts)))

    years = list(range(-800, 2800, 7)) + [rng.randint(-100000, 100000) for _ in range(300)] + [0, 1, 1969, 1970, 2000, 9999]
    for y in years:
        for m in (1, 2, 3, 12):
            for d in (1, 28):
                w("days %d %d %d %d" % (y, m, d, day_number(y, m, d)))
        leap = y % 4 == 0 and (y % 100 != 0 or y % 400 == 0)
        if leap:
            w("days %d 2 29 %d" % (y, day_number(y, 2, 28) + 1))
        # Days past the end of a month roll into the next: 31 February is
        # 3 March, or 2 March in a leap year.
        w("days-roll %d 2 31 %d" % (y, day_number(y, 3, 2 if leap else 3)))
        w("days-roll %d 4 31 %d" % (y, day_number(y, 5, 1)))
    for _ in range(2000):
        z = rng.randint(-40000000, 40000000)
        o = z + EPOCH_ORDINAL
        shift = 0
        while o < 1:
            o += CYCLE_DAYS
            shift -= 400
        while o > datetime.date.max.toordinal():
            o -= CYCLE_DAYS
            shift += 400
        dt = datetime.date.fromordinal(o)
        w("days %d %d %d %d" % (dt.year + shift, dt.month, dt.day, z))
    sys.stdout.write("\n".join(out) + "\n")


def check_compress(path):
    bad = 0
    n = 0
    for line in open(path):
        fields = line.split()
        if len(fields) != 2:
            continue
        data, comp = unhx(fields[0]), unhx(fields[1])
        n += 1
        ok = (len(comp) >= 6 and comp[:2] == b"\x78\x9c"
              and zlib.decompress(comp[:-4]) == data
              and comp[-4:] == (len(data) & 0xFFFFFFFF).to_bytes(4, "little"))
        if not ok:
            bad += 1
            print("FAIL compress of %d bytes" % len(data))
    if not bad:
        print("ok %d" % n)


if __name__ == "__main__":
    if sys.argv[1] == "vectors":
        emit_vectors(int(sys.argv[2]))
    elif sys.argv[1] == "check-compress":
        check_compress(sys.argv[2])
    else:
        sys.exit("usage: codecs_ref.py vectors SEED | check-compress FILE")
