#!/usr/bin/env bash
# Builds the Release VST3 module, installs it into ~/.vst3 and renders a short test signal through
# the installed module with the command-line host.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/configure.sh
cmake --build build --target K407VRXTape_VST3 k407host -j "$(nproc)"

bundle="build/K407VRXTape_artefacts/Release/VST3/K407 VRX Tape.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/K407 VRX Tape.vst3"
cp -R "$bundle" "$HOME/.vst3/"
echo "Installed: $HOME/.vst3/K407 VRX Tape.vst3"

build/tools/k407host render "$HOME/.vst3/K407 VRX Tape.vst3" \
    --signal sine --freq 1000 --level -12 --seconds 2 --rate 48000 --block 512 --channels 2 \
    --out build/k407-render.wav
