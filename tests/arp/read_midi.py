#!/usr/bin/env python3
"""Prints a Standard MIDI File as plain lines, read with mido: a reader independent of the
writer under test. One line per event with its absolute tick; channels 1..16."""
import sys

import mido

midi = mido.MidiFile(sys.argv[1])
print(f"type {midi.type} ticks {midi.ticks_per_beat} tracks {len(midi.tracks)}")
for track in midi.tracks:
    tick = 0
    for message in track:
        tick += message.time
        if message.type == "set_tempo":
            print(f"tempo {tick} {message.tempo}")
        elif message.type in ("note_on", "note_off"):
            kind = "on" if message.type == "note_on" else "off"
            print(f"{kind} {tick} {message.note} {message.velocity} {message.channel + 1}")
        elif message.type == "end_of_track":
            print(f"end {tick}")
        else:
            print(f"other {tick} {message.type}")
