#!/usr/bin/env bash
# Prints the media service's figures: time from "Midi file" to the first rendered audio (first
# and later starts, small to 1 MB files), time to stop, memory idle and playing against a bare
# synthesizer holding the same soundfont, the output level at several gains, and the time from
# "Midi file" to the first sound at the sink beside a plain client's, on PulseAudio and on
# PipeWire; and how long a stalled server (SIGSTOP) holds the first and a later "Midi file",
# "Stop Play" and "Exit" through the sound module, against the bounds the user is promised.
# Plays into private servers that it starts and stops itself.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build/bench --target playback_bench playback_level_bench playback_sink_latency_bench \
    playback_stall_bench
echo "== start-up, stop and memory"
build/bench/bench/playback/playback_bench
echo "== output level"
build/bench/bench/playback/playback_level_bench
echo "== time to the first sound at the sink"
build/bench/bench/playback/playback_sink_latency_bench
echo "== a stalled sound server"
build/bench/bench/playback/playback_stall_bench
