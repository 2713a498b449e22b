#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing. Safe to run again.
set -euo pipefail

# libx11-dev: the host tool reads the editor's window back; libxtst-dev: the preset bar test clicks in
# the editor's window; xvfb and openbox: the editor's window tests; libfontconfig-dev: the editor finds
# faces for characters its typeface lacks; fonts-wqy-microhei: such a face (Japanese, Chinese, Korean)
# for the tests of preset names.
packages=(build-essential cmake patch pkg-config juce-modules-source libgtest-dev libbenchmark-dev fonts-dejavu-core
          libx11-dev libxtst-dev xvfb openbox libfontconfig-dev fonts-wqy-microhei)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
