#!/usr/bin/env python3
"""Writes the status-file fixtures from the record layout, independently of
the program: the status file of a fresh document, and the broken files of
tests/data/invalid/status/.

Run from any folder: python3 make_status_fixtures.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
INVALID = os.path.join(HERE, "..", "invalid", "status")

SPEECH_TEXT = b"Pravolin by Corvenal Technology speaks this sentence."
BUTTON_FACE = 0xF0F0F0


def i(*vals):
    return b"".join(struct.pack("<i", v) for v in vals)


def d(*vals):
    return b"".join(struct.pack("<d", v) for v in vals)


def s(text):
    assert len(text) < 255
    return bytes([len(text)]) + text


def font(face, height, weight):
    # character set (1: the default set), clip precision, escapement, face, height, italic,
    # orientation, output precision, pitch and family, quality, strike-out,
    # underline, weight, width
    return (bytes([1, 0]) + i(0) + s(face) + i(height) + bytes([0]) + i(0) +
            bytes([0, 0x30, 0, 0, 0]) + i(weight) + i(0))


def ear():
    return (s(b"") + i(0) + d(7000.0, 200.0) + i(24) + s(b"") + i(0) + d(7000.0, 200.0) +
            i(1, 24, 8) + d(160.0) + i(24, 0))


def items():
    """(item number, bytes) of a fresh document's record."""
    out = []
    out.append((1, s(b"") + s(b"")))
    out.append((2, s(b"") + s(b"") + s(b"")))
    out.append((3, i(0, 0)))
    out.append((4, i(0, 1, 2, 1, 19, 0, 0)))
    out.append((5, s(b"")))
    out.append((6, i(1500, 1, 500, 500, 1000, 1500, 3, 1, 1, 1, 0, 0, 2, 0, 0)))
    out.append((7, i(0, 0, 0, 0, 0, 0, 0, 0, 3, 1, 0, 1, 0, 0, 0)))
    out.append((8, i(1)))
    out.append((9, i(*([0] * 40))))
    out.append((10, i(*([0] * 2500))))
    out.append((11, font(b"Arial", -48, 700) + font(b"Times New Roman", -20, 400) +
                font(b"Comic Sans MS", -96, 700) + font(b"Comic Sans MS", -96, 700)))
    out.append((12, i(0x00FF00, 0x800080, 0x00FFFF, BUTTON_FACE, 0)))
    out.append((13, i(0, 0, 0)))
    out.append((14, i(0, 0, 65535, 65535)))  # wave output at full scale; master taken as 0
    out.append((15, i(0) + d(6.0, 65.0) + i(0)))
    out.append((16, i(3, 4, 20, 20, 60, 60, 60, 60)))
    out.append((17, i(0) + s(b"")))
    out.append((18, s(b"1kHz65dB.wav")))
    out.append((19, d(0.0, 0.0, 0.0, 0.0, 0.324, 65.0, 50.0)))
    out.append((20, i(1, 0, 0) + d(50.0) + i(0, 1, 50, 1)))
    out.append((21, i(2, 2, 2)))
    out.append((22, i(0)))
    out.append((23, i(0, 0, 1, 0, 0, 10, 10, 10, 10)))
    out.append((24, i(0, 0)))
    out.append((25, i(0) + d(500.0, 0.0) + i(0, 1) + s(b"noise.wav")))
    out.append((26, d(7000.0, 200.0) + i(24, 0) + d(160.0) + i(24, 8) + d(7000.0, 200.0) +
                i(24, 0, 1, 1, 0) + d(100.0) + i(0, 0)))
    out.append((27, i(100, 0, 0, -1, 0) + s(SPEECH_TEXT)))
    out.append((28, i(0, 0)))
    out.append((29, i(50, 200, 0, 0, 0, 0, 0)))
    out.append((30, i(0, 0, 0) + d(0.0, 0.0)))
    out.append((31, ear() + ear()))
    out.append((32, i(0, 0, 0, 0) + d(6.0)))
    out.append((33, d(65.0, 65.0) + i(1) + d(50.0, 20.0, 40.0, 60.0) + i(12) + d(187.5, 15.0, 0.0) +
                i(*([1] * 12)) + i(0) + d(0.0, 0.0) + i(0) + d(500.0) + s(b"") + s(b"") + i(0, 0) +
                s(b"") + i(0, 4)))
    out.append((34, i(0) + d(0.0, 100.0, 100.0, 0.0)))
    out.append((35, d(100.0, 600.0, 240.0, 0.0) * 2))
    out.append((36, d(100.0, 600.0, 240.0, 0.0)))
    return out


def distinct_items():
    """A record in which neighbouring fields hold different values, so that a
    field read into its neighbour's place shows. Values follow the item
    numbers: item 6 holds 601..615, item 26 26.5, 26.25, 603, ... (slopes and
    the elevation inside the ranges a status file may hold)."""
    out = []
    out.append((1, s(b"an.fil") + s(b"ca.fil")))
    out.append((2, s(b"comment") + s(b"C:\\cfg\\test.pv") + s(b"code")))
    out.append((3, i(7, 8)))
    out.append((4, i(41, 42, 43, 44, 15, 46, 47)))
    out.append((5, s(b"wall.bmp")))
    out.append((6, i(*range(601, 616))))
    out.append((7, i(*range(101, 116))))
    out.append((8, i(81)))
    out.append((9, i(*range(900, 940))))
    out.append((10, i(*range(10000, 12500))))
    out.append((11, font(b"Arial", -48, 700) + font(b"Georgia", 20, 400) +
                font(b"Comic Sans MS", -96, 700) + font(b"Verdana", -30, 400)))
    out.append((12, i(1201, 1202, 1203, 1204, 1205)))
    out.append((13, i(11, 12, 1303)))
    out.append((14, i(1401, 1402, 1403, 1404)))
    out.append((15, i(1501) + d(15.5, 15.25) + i(1504)))
    out.append((16, i(*range(1601, 1609))))
    out.append((17, i(1701) + s(b"MAP")))
    out.append((18, s(b"cal.wav")))
    out.append((19, d(19.5, 19.25, 19.125, 19.0625, 19.75, 19.875, 19.375)))
    out.append((20, i(5, 2002, 2003) + d(20.5) + i(55, 3, 2007, 2)))
    out.append((21, i(0, 1, 2)))
    out.append((22, i(22)))
    out.append((23, i(*range(2301, 2310))))
    out.append((24, i(0, 0)))  # a session is never taken over; see its own test
    out.append((25, i(2501) + d(25.5, 25.25) + i(2504, 2505) + s(b"noise25.wav")))
    out.append((26, d(26.5, 26.25) + i(603, 2604) + d(26.125) + i(606, 200) + d(26.75, 26.0625) +
                i(610, 2611, 2612, 2613, 2614) + d(26.375) + i(2616, 0)))  # processing off: band edges kept
    out.append((27, i(2701, 2702, 2703, 2704, 2705) + s(b"tts")))
    out.append((28, i(2801, 2802)))
    out.append((29, i(50, 200, 0, 0, 0, 0, 0)))
    out.append((30, i(3001, 3002, 3003) + d(30.5, 30.25)))
    ears = b""
    for e, tag in ((1, b"L"), (2, b"R")):
        base = 3100 + e * 20
        slopes = 300 + e * 20  # dB per octave: at most 960
        ears += (s(b"a" + tag) + i(base + 1) + d(31.5 + e, 31.25 + e) + i(slopes + 4) + s(b"c" + tag) +
                 i(base + 6) + d(31.125 + e, 31.0625 + e) + i(base + 9, slopes + 10, 100 + e) +
                 d(31.375 + e) + i(slopes + 13, base + 14))
    out.append((31, ears))
    out.append((32, i(3201, 32, 3203, 3204) + d(32.5)))
    out.append((33, d(33.5, 33.25) + i(3303) + d(33.125, 33.0625, 33.375, 33.75) + i(20) +
                d(33.875, 33.9375, 33.03125) + i(*range(3312, 3324)) + i(3324) +
                d(33.015625, 33.0078125) + i(3327) + d(33.5625) + s(b"spk.wav") + s(b"custom.wav") +
                i(3331, 3332) + s(b"list.txt") + i(3334, 9)))
    out.append((34, i(3401) + d(34.5, 34.25, 34.125, 34.0625)))
    out.append((35, d(35.5, 35.25, 35.125, 35.0625, 36.5, 36.25, 36.125, 36.0625)))
    out.append((36, d(37.5, 37.25, 37.125, 37.0625)))
    return out


def offset_of(record, item):
    pos = 0
    for n, b in record:
        if n == item:
            return pos
        pos += len(b)
    raise KeyError(item)


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def main():
    record = items()
    full = b"".join(b for _, b in record)
    write(os.path.join(HERE, "fresh.pvs"), full)
    write(os.path.join(HERE, "distinct.pvs"), b"".join(b for _, b in distinct_items()))

    os.makedirs(INVALID, exist_ok=True)
    write(os.path.join(INVALID, "empty.pvs"), b"")
    # Ends inside the third font record.
    write(os.path.join(INVALID, "cut_in_font.pvs"), full[:offset_of(record, 11) + 80])
    # Ends in the middle of the optional output-engine block.
    write(os.path.join(INVALID, "cut_in_output_block.pvs"), full[:offset_of(record, 33) + 30])
    # The comments string claims 200 characters that are not there.
    broken = bytearray(full[:20])
    broken[2] = 200
    write(os.path.join(INVALID, "string_past_end.pvs"), bytes(broken))
    # Background picture 25 of a list of 20.
    bad = bytearray(full)
    bad[offset_of(record, 4) + 16:offset_of(record, 4) + 20] = struct.pack("<i", 25)
    write(os.path.join(INVALID, "background_index_25.pvs"), bytes(bad))
    # No loudspeakers at all in the output-engine block.
    bad = bytearray(full)
    pos = offset_of(record, 33) + 16 + 4 + 32
    bad[pos:pos + 4] = struct.pack("<i", 0)
    write(os.path.join(INVALID, "speaker_count_0.pvs"), bytes(bad))
    # A training level index beyond the seven choice counts.
    bad = bytearray(full)
    pos = offset_of(record, 20)
    bad[pos:pos + 4] = struct.pack("<i", 7)
    write(os.path.join(INVALID, "choice_count_index_7.pvs"), bytes(bad))


if __name__ == "__main__":
    main()
