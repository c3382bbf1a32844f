"""Sounds synthesised sample by sample and written as 16-bit mono WAV at 11,025 Hz: the
fight cues of every sound family and the music loops. A small linear congruential
generator stands in for noise, seeded by the sound's name, so every run writes the same
bytes."""
import math
import os
import shutil
import struct
import subprocess
import tempfile
import wave
import zlib

RATE = 11025


class _noise:
    def __init__(self, name):
        self.state = zlib.crc32(name.encode()) or 1

    def next(self):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return self.state / 0x3FFFFFFF - 1.0


def write_wav(path, samples):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 30000)) for s in samples))


def _envelope(t, length, attack=0.01):
    if t < attack:
        return t / attack
    return max(0.0, 1 - (t - attack) / (length - attack)) ** 2


# Each family's character: (base pitch Hz, pitch slide per second, noise share, length s)
FAMILIES = {
    "fire": (90, -30, 0.8, 0.5),
    "ice": (1200, -400, 0.3, 0.4),
    "lightning": (60, 0, 0.95, 0.35),
    "holy": (660, 80, 0.05, 0.6),
    "shadow": (110, -40, 0.4, 0.6),
    "nature": (330, 60, 0.5, 0.45),
    "bow": (500, -900, 0.6, 0.2),
    "heavy": (70, -60, 0.7, 0.35),
    "blade": (900, -1500, 0.7, 0.18),
    "buff": (440, 220, 0.1, 0.5),
}
# How each event shapes the family's sound: (length factor, pitch factor, loudness)
EVENTS = {"cast": (1.6, 0.8, 0.5), "release": (0.7, 1.2, 0.9), "land": (1.0, 0.6, 1.0)}


def fight_sound(path, family, event, variant):
    base, slide, share, length = FAMILIES[family]
    stretch, pitch, loud = EVENTS[event]
    length *= stretch
    base *= pitch * (1 + 0.06 * variant)
    noise = _noise(family + event + str(variant))
    samples, phase, smooth = [], 0.0, 0.0
    for i in range(int(length * RATE)):
        t = i / RATE
        f = max(30.0, base + slide * t)
        phase += 2 * math.pi * f / RATE
        tone = math.sin(phase) + 0.3 * math.sin(2 * phase)
        smooth += (noise.next() - smooth) * (0.15 if family in ("fire", "heavy", "shadow") else 0.7)
        s = (1 - share) * tone * 0.6 + share * smooth
        samples.append(s * _envelope(t, length) * loud)
    write_wav(path, samples)


def chime(path, notes, seconds):
    samples = []
    for i in range(int(seconds * RATE)):
        t = i / RATE
        s = 0.0
        for start, f in notes:
            if t >= start:
                s += 0.3 * math.sin(2 * math.pi * f * (t - start)) * math.exp(-(t - start) * 5)
        samples.append(s)
    write_wav(path, samples)


def music_ogg(path, name, chords, beat=0.5, bars=8):
    """The same loop as music(), encoded as Ogg Vorbis with oggenc (vorbis-tools): the
    title track, whose names the game looks for are .mp3 and .ogg only. The stream's
    serial number is fixed so that a run writes the same bytes as the last. Without
    oggenc the file already there is kept."""
    encoder = shutil.which("oggenc")
    if encoder is None:
        print("starter data: oggenc (vorbis-tools) is missing; " + path + " is left as it was")
        return
    with tempfile.TemporaryDirectory() as scratch:
        wav = os.path.join(scratch, name + ".wav")
        music(wav, name, chords, beat, bars)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        subprocess.run([encoder, "--quiet", "--serial", "1", "--quality", "2", "--output", path, wav], check=True)


def music(path, name, chords, beat=0.5, bars=8):
    """A quiet loop: one chord a bar, plucked in eighths, over a held root."""
    samples = []
    noise = _noise(name)
    seconds = bars * 4 * beat
    count = int(seconds * RATE)
    for i in range(count):
        t = i / RATE
        bar = int(t / (4 * beat)) % len(chords)
        chord = chords[bar]
        step = int(t / (beat / 2))
        into = t - step * beat / 2
        note = chord[(step * 2 + (step // 4)) % len(chord)]
        s = 0.22 * math.sin(2 * math.pi * note * t) * math.exp(-into * 6)
        s += 0.1 * math.sin(2 * math.pi * chord[0] / 2 * t)
        s += 0.004 * noise.next()
        fade = min(1.0, t / 0.05, (seconds - t) / 0.05)  # no click where the loop joins
        samples.append(s * fade)
    write_wav(path, samples)
