#!/usr/bin/env python3
"""Writes the sound effects of data/ as mono 16-bit WAV files (the canonical 44-byte header that
Python's wave module writes), with the standard library only. The output is the same on every run.
The build runs this script:
    python3 tools/make_sounds.py data
"""

import math
import os
import struct
import sys
import wave

RATE = 22050


def noise():
    """A fixed pseudo-random sequence in -1..1 (a 32-bit linear congruential generator)."""
    state = 12345
    while True:
        state = (state * 1664525 + 1013904223) & 0xFFFFFFFF
        yield state / 2147483648.0 - 1.0


def click():
    """A short knock: a falling tone under a burst of noise, both dying away in 80 ms."""
    n = int(RATE * 0.08)
    hiss = noise()
    out = []
    for i in range(n):
        t = i / RATE
        envelope = math.exp(-t * 60.0)
        tone = math.sin(2 * math.pi * (900.0 - 4000.0 * t) * t)
        out.append(envelope * (0.6 * tone + 0.4 * next(hiss)))
    return out


def spawn():
    """A rising chime: a glide from 300 Hz to 1500 Hz with its fifth, fading in and out over 0.5 s."""
    n = int(RATE * 0.5)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        frequency = 300.0 + 2400.0 * t
        phase += 2 * math.pi * frequency / RATE
        envelope = min(1.0, t * 40.0) * math.exp(-t * 5.0)
        out.append(envelope * (0.6 * math.sin(phase) + 0.3 * math.sin(1.5 * phase)))
    return out


def chew_death():
    """A crunching groan: a sawtooth falling from 220 Hz to 55 Hz, chopped by fast bites of noise, over
    0.7 s."""
    n = int(RATE * 0.7)
    hiss = noise()
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        phase = (phase + (220.0 * math.exp(-t * 2.0)) / RATE) % 1.0
        bite = 0.5 + 0.5 * math.sin(2 * math.pi * 18.0 * t)
        envelope = min(1.0, t * 100.0) * math.exp(-t * 3.0)
        out.append(envelope * (0.5 * (2 * phase - 1) + 0.4 * bite * next(hiss)))
    return out


def write(path, samples):
    frames = b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 30000)) for s in samples)
    temporary = path + ".part"
    with wave.open(temporary, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)
    os.replace(temporary, path)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "data"
    write(os.path.join(folder, "click1.wav"), click())
    write(os.path.join(folder, "spawn1.wav"), spawn())
    write(os.path.join(folder, "chewer_death.wav"), chew_death())


if __name__ == "__main__":
    main()
