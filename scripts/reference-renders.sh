#!/usr/bin/env bash
# Renders the reference scenarios with the code as it stands and rewrites the reference file that
# the reference test compares against. Run it only when a change of the sound is intended.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/configure.sh
cmake --build build -j 8 --target k407_reference
build/tools/reference/k407_reference tests/reference/ReferenceRenders.txt
