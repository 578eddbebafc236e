#!/usr/bin/env python3
"""Compares two renders of the same sound: prints the level of their difference against the first
one's signal, in dB (RMS of the difference over RMS of the signal, over all channels), and fails
when it is above the limit or the files differ in shape.

usage: compare_wav.py REFERENCE.wav OTHER.wav [--limit-db -100]
"""
import math
import struct
import sys


def read_wav(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[0:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(f"{path}: not a RIFF WAVE file")
    pos, fmt, frames = 12, None, None
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        body = data[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            tag, channels, _rate, _bps, _align, bits = struct.unpack_from("<HHIIHH", body)
            if tag == 0xFFFE:  # WAVE_FORMAT_EXTENSIBLE: the real tag opens the sub-format GUID
                tag = struct.unpack_from("<H", body, 24)[0]
            fmt = (tag, channels, bits)
        elif cid == b"data":
            frames = body
        pos += 8 + size + (size & 1)
    if fmt is None or frames is None:
        raise ValueError(f"{path}: no fmt or data chunk")
    tag, channels, bits = fmt
    width = bits // 8
    count = len(frames) // width
    if tag == 3 and bits == 32:
        samples = struct.unpack(f"<{count}f", frames[:count * 4])
    elif tag == 1 and bits in (16, 24, 32):
        scale = float(1 << (bits - 1))
        samples = [int.from_bytes(frames[i:i + width], "little", signed=True) / scale
                   for i in range(0, count * width, width)]
    else:
        raise ValueError(f"{path}: unsupported sample format (tag {tag}, {bits} bits)")
    return channels, samples


def main(argv):
    limit = -100.0
    args = list(argv[1:])
    if "--limit-db" in args:
        i = args.index("--limit-db")
        limit = float(args[i + 1])
        del args[i:i + 2]
    if len(args) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    ref_channels, ref = read_wav(args[0])
    other_channels, other = read_wav(args[1])
    if ref_channels != other_channels or len(ref) != len(other):
        print(f"different shapes: {ref_channels} x {len(ref)} against {other_channels} x {len(other)}")
        return 1
    signal = sum(s * s for s in ref)
    diff = sum((a - b) ** 2 for a, b in zip(ref, other))
    if signal == 0.0:
        print("silent reference" + ("" if diff == 0.0 else ", but the other render is not"))
        return 0 if diff == 0.0 else 1
    identical = diff == 0.0
    level = -math.inf if identical else 10.0 * math.log10(diff / signal)
    print("identical" if identical else f"difference {level:.1f} dB against the signal")
    return 0 if level <= limit else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
