#!/usr/bin/env bash
# Configures the Release build in build/ (ccache is used when it is installed).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release > /dev/null
