#!/usr/bin/env bash
# Compares the editor of two builds of the VST3 module pixel for pixel: snapshots of the default,
# expanded (lower bar shown), collapsed (deck hidden), playing, bypass and THRU states at 784 x 630
# and 1568 x 1260, taken with build/tools/k407host in a real window on the stepped clock, so that
# the turning reels, the needles and every fade show the same frame from run to run (a pair that
# differs is taken again, since on a busy machine a timer can still fire a step late).
#
#   tools/compare-snapshots.sh OLD.vst3 NEW.vst3 [OUTPUT_FOLDER]
#
# Needs an X display with a window manager (DISPLAY set; see README "Looking at the editor").
# Exit status 0 when every pair is identical.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
host="${K407_HOST:-$here/build/tools/k407host}"
old="$1"
new="$2"
out="${3:-$(mktemp -d)}"
mkdir -p "$out"

if [ -z "${DISPLAY:-}" ]; then
    echo "compare-snapshots: set DISPLAY to an X display with a window manager" >&2
    exit 2
fi

# A state block of the default state with one of the editor's switches among the state's extra values
# (the editor stores a switch as its state plus one).
state_with_extra() {
    local id="$1" value="$2" file="$3"
    "$host" state save "$old" --file "$out/default.state" > /dev/null
    python3 - "$out/default.state" "$file" "$id" "$value" <<'EOF'
import struct, sys
data = open(sys.argv[1], 'rb').read()
assert data[:4] == b'VC2!'
size = struct.unpack('<i', data[4:8])[0]
xml = data[8:8 + size].rstrip(b'\0')
extra = ('<EXTRA id="%s" value="%s"/>' % (sys.argv[3], sys.argv[4])).encode()
xml = xml.replace(b'</K407>', extra + b'</K407>') + b'\0'
open(sys.argv[2], 'wb').write(b'VC2!' + struct.pack('<i', len(xml)) + xml + data[8 + size:])
EOF
}

state_with_extra qv_k407_xpndlowbar_btn 2 "$out/expanded.state"
state_with_extra qv_k407_xpndfx_btn 1 "$out/collapsed.state"

declare -A options=(
    [default]=""
    [expanded]="--state $out/expanded.state"
    [collapsed]="--state $out/collapsed.state"
    [bypass]="--set qv_k407_bypass_btn=ON"
    [thru]="--set qv_k407_tapemode_sldr=THRU"
    [playing]="--transport playing"
)

snapshot() {
    local module="$1" name="$2" size="$3" file="$4"
    # shellcheck disable=SC2086
    "$host" snapshot "$module" "$file" --size "$size" --clock stepped ${options[$name]} > /dev/null
}

failures=0

for size in 784x630 1568x1260; do
    for name in default expanded collapsed bypass thru playing; do
        # A capture can still catch the window before its last repaint after the resize, or needles
        # one step of their ballistics apart (a step per paint), in either build: a pair that differs
        # is taken again, up to three times.
        for round in 1 2 3; do
            snapshot "$old" "$name" "$size" "$out/old-$name-$size.png"
            snapshot "$new" "$name" "$size" "$out/new-$name-$size.png"

            if result="$(python3 "$here/tools/compare_pngs.py" "$out/old-$name-$size.png" "$out/new-$name-$size.png")"; then
                break
            fi

            [ "$round" -lt 3 ] || failures=$((failures + 1))
        done

        [ "$round" -eq 1 ] || result="$result (round $round)"
        echo "$name $size: $result"
    done
done

echo "snapshots in $out"
[ "$failures" -eq 0 ]
