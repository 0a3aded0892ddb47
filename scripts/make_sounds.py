#!/usr/bin/env python3
"""Synthesises the record sounds into src/resources/assets/audio/.

Every sound is made here from sine partials, decays and seeded noise, so the
files are the project's own work (see the README's licence section). The
output is deterministic: running the script again rewrites identical files.

    python3 scripts/make_sounds.py
"""

import math
import os
import random
import struct
import wave

RATE = 22050
PEAK = 0.8


def silence(seconds):
    return [0.0] * int(RATE * seconds)


def partials(frequency, parts, seconds, attack=0.003):
    """Sum of (ratio, amplitude, decay time) partials over one fundamental."""
    samples = []
    for i in range(int(RATE * seconds)):
        t = i / RATE
        rise = min(1.0, t / attack) if attack > 0 else 1.0
        value = 0.0
        for ratio, amplitude, decay in parts:
            value += amplitude * math.exp(-t / decay) * math.sin(2 * math.pi * frequency * ratio * t)
        samples.append(rise * value)
    return samples


def sweep(start, end, seconds, decay, curve=1.0):
    """A sine whose pitch glides from `start` to `end` (exponentially)."""
    samples = []
    phase = 0.0
    for i in range(int(RATE * seconds)):
        t = i / RATE
        progress = min(1.0, (t / seconds) ** curve)
        frequency = start * (end / start) ** progress
        phase += 2 * math.pi * frequency / RATE
        samples.append(math.exp(-t / decay) * math.sin(phase) * min(1.0, t / 0.002))
    return samples


def mix(*tracks):
    length = max(len(offset_samples[1]) + int(RATE * offset_samples[0]) for offset_samples in tracks)
    out = [0.0] * length
    for offset, samples in tracks:
        start = int(RATE * offset)
        for i, value in enumerate(samples):
            out[start + i] += value
    return out


def crisp_click():
    noise = random.Random(7)
    burst = []
    previous = 0.0
    for i in range(int(RATE * 0.03)):
        current = noise.uniform(-1, 1)
        # The difference of white noise leans to the high end: a dry tick.
        burst.append((current - previous) * math.exp(-i / (RATE * 0.004)))
        previous = current
    tone = partials(3200, [(1, 0.6, 0.012), (1.5, 0.25, 0.008)], 0.08)
    return mix((0, burst), (0, tone))


def piano():
    return partials(
        880,
        [(1, 1.0, 0.45), (2.001, 0.45, 0.3), (3.004, 0.25, 0.2), (4.008, 0.12, 0.12), (5.013, 0.06, 0.08)],
        0.9,
        attack=0.004,
    )


def lively():
    notes = [1047, 1319, 1568]
    tracks = []
    for index, frequency in enumerate(notes):
        tracks.append((index * 0.07, partials(frequency, [(1, 1.0, 0.09), (2, 0.3, 0.05)], 0.22)))
    return mix(*tracks)


def cartoon():
    samples = []
    phase = 0.0
    seconds = 0.4
    for i in range(int(RATE * seconds)):
        t = i / RATE
        # A springy glide upwards with a wobble: the cartoon "boing".
        frequency = 260 * (3.2 ** min(1.0, t / 0.25)) * (1 + 0.06 * math.sin(2 * math.pi * 18 * t))
        phase += 2 * math.pi * frequency / RATE
        envelope = min(1.0, t / 0.004) * math.exp(-t / 0.16)
        samples.append(envelope * (math.sin(phase) + 0.2 * math.sin(2 * phase)))
    return samples


def wooden_fish():
    noise = random.Random(11)
    knock = [noise.uniform(-1, 1) * math.exp(-i / (RATE * 0.0015)) * 0.5 for i in range(int(RATE * 0.01))]
    body = partials(620, [(1, 1.0, 0.05), (2.57, 0.35, 0.025), (4.1, 0.15, 0.012)], 0.3, attack=0.001)
    return mix((0, knock), (0, body))


def water_drop():
    return mix((0, sweep(500, 2000, 0.16, 0.05, curve=0.6)), (0.17, sweep(900, 1800, 0.08, 0.02)))


def ding():
    return partials(1320, [(1, 1.0, 0.5), (2.76, 0.4, 0.25), (5.4, 0.2, 0.12), (8.93, 0.1, 0.06)], 1.0, attack=0.002)


SOUNDS = {
    "cuixiang": crisp_click,
    "gangqing": piano,
    "huopo": lively,
    "katong": cartoon,
    "muyu": wooden_fish,
    "shuihua": water_drop,
    "shuiling": ding,
}


def write(path, samples):
    samples = samples + silence(0.01)
    fade = int(RATE * 0.005)
    for i in range(fade):
        samples[-1 - i] *= i / fade
    loudest = max(abs(value) for value in samples) or 1.0
    frames = b"".join(struct.pack("<h", int(round(value / loudest * PEAK * 32767))) for value in samples)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)


def main():
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = os.path.join(top, "src", "resources", "assets", "audio")
    os.makedirs(folder, exist_ok=True)
    for name, make in SOUNDS.items():
        write(os.path.join(folder, name + ".wav"), make())


if __name__ == "__main__":
    main()
