#!/usr/bin/env bash
# Compares the editor of two builds of the VST3 module pixel for pixel: snapshots of the default,
# expanded (lower bar shown), collapsed (deck hidden), playing, bypass and THRU states at 784 x 630
# and 1568 x 1260, taken with build/tools/k407host in a real window.
#
#   tools/compare-snapshots.sh OLD.vst3 NEW.vst3 [OUTPUT_FOLDER]
#
# Needs an X display with a window manager (DISPLAY set; see README "Looking at the editor"). The
# still states must be identical. While the transport plays, the reels, the head roller and the VU
# needles move on the plug-in's own timers in real time, so two snapshots of one build differ there:
# each playing snapshot of the new build is compared outside the reels' and roller's areas and the
# tiles in which the old build's playing snapshot differs from a second one or from its stopped
# default (the needles, the transport lamps); the frames themselves are compared with the drawn
# strips by the film strip unit test.
# Exit status 0 when everything matches.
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

# A state block of the default state with one editor switch of the state's extra values set.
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

# The editor stores a switch as its state plus one.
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
    "$host" snapshot "$module" "$file" --size "$size" ${options[$name]} > /dev/null
}

# The reels' and the head roller's areas in a window of that width: the deck's design rectangles
# (1568 units wide) scaled to it, below the top bar (50 units high).
reel_areas() {
    python3 - "$1" <<'EOF'
import math, sys
scale = int(sys.argv[1]) / 1568.0
for x, y, w, h in ((97, 110, 604, 342), (868, 110, 605, 342), (709, 387, 150, 201)):
    left, top = math.floor(x * scale), math.floor((y + 50) * scale)
    print('--leave-out %d,%d,%d,%d' % (left, top, math.ceil((x + w) * scale) - left + 1, math.ceil((y + 50 + h) * scale) - top + 1))
EOF
}

failures=0

for size in 784x630 1568x1260; do
    for name in default expanded collapsed bypass thru playing; do
        snapshot "$old" "$name" "$size" "$out/old-$name-$size.png"
        snapshot "$new" "$name" "$size" "$out/new-$name-$size.png"

        if [ "$name" = playing ]; then
            snapshot "$old" "$name" "$size" "$out/old-$name-$size-again.png"
            # shellcheck disable=SC2046
            result="$(python3 "$here/tools/compare_pngs.py" "$out/old-$name-$size.png" "$out/new-$name-$size.png" \
                      "$out/old-$name-$size-again.png" "$out/old-default-$size.png" $(reel_areas "${size%x*}"))" \
                || failures=$((failures + 1))
        else
            # Two snapshots of one build of a still state can differ by a few hundred pixels, each by a
            # step of one colour (seen with builds before frame packs too: the capture races the last
            # repaints after the resize), so a state that differs is taken again from both builds, up
            # to three times.
            for round in 1 2 3; do
                if result="$(python3 "$here/tools/compare_pngs.py" "$out/old-$name-$size.png" "$out/new-$name-$size.png")"; then
                    break
                fi

                if [ "$round" -eq 3 ]; then
                    failures=$((failures + 1))
                    break
                fi

                snapshot "$old" "$name" "$size" "$out/old-$name-$size.png"
                snapshot "$new" "$name" "$size" "$out/new-$name-$size.png"
            done

            [ "$round" -eq 1 ] || result="$result (round $round)"
        fi

        echo "$name $size: $result"
    done
done

echo "snapshots in $out"
[ "$failures" -eq 0 ]
