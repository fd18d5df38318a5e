#!/usr/bin/env bash
# Makes the decoder's seed files: a twentieth of a second of a tone in every container and codec the editor
# opens, small enough that mutations of them reach deep into each parser. The other targets' seeds are
# written by hand. Run from anywhere; overwrites fuzz/corpus/decoder/.
set -euo pipefail
out="$(cd "$(dirname "$0")" && pwd)/corpus/decoder"
mkdir -p "$out"
tone=(-f lavfi -i "sine=frequency=440:sample_rate=8000:duration=0.05")
make() { ffmpeg -v error -y "${tone[@]}" "$@"; }
make -ac 1 -c:a pcm_s16le "$out/pcm16.wav"
make -ac 2 -c:a pcm_u8 "$out/pcm8-stereo.wav"
make -ac 1 -c:a pcm_f32le "$out/float.wav"
make -ac 1 -c:a pcm_s24be "$out/pcm24.aiff"
make -ac 1 -c:a flac "$out/tone.flac"
make -ac 1 -c:a libmp3lame -b:a 8k "$out/tone.mp3"
make -ac 1 -c:a libvorbis -ar 8000 "$out/tone.ogg"
make -ac 1 -ar 8000 -c:a libopus -b:a 6k "$out/tone.opus"
make -ac 1 -c:a aac -b:a 8k "$out/tone.m4a"
make -ac 1 -c:a wmav2 -b:a 24k "$out/tone.wma"
make -ac 1 -c:a pcm_mulaw -f au "$out/tone.au"
make -ac 3 -c:a pcm_s16le "$out/three-channels.wav"
