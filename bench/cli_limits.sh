#!/usr/bin/env bash
# Time and peak memory of the command line on large inputs, measured as a user meets
# them (the whole process, with /usr/bin/time):
#   - 100,000 frames through tq520 frame (a log of one frame a line, text output);
#   - refusing a 420,000-device The Things Stack CSV (about 41 MB) through tq520 import;
#   - refusing a ChirpStack JSON list of 420,000 devices (about 59 MB) likewise.
# Usage: bench/cli_limits.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
tool="$build/bin/tq520"
[ -x "$tool" ] || { echo "build $tool first (cmake --build $build --target tq520)" >&2; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp -r examples/Demo_Plant "$work/p"

python3 - "$work" <<'EOF'
import sys, os
work = sys.argv[1]
# A data frame of the example's device 1 (MIC OK), as the frame tests use it.
frame = "QNobASYABQACZUVwDVPEihmzrzOL"
with open(os.path.join(work, "frames.log"), "w") as f:
    f.write((frame + "\n") * 100000)
key = "8A4F1C2D3E5B6A7980A1B2C3D4E5F607"
with open(os.path.join(work, "devices.csv"), "w") as f:
    f.write("id;dev_eui;join_eui;name;description;app_key;supports_class_c\n")
    for i in range(420000):
        f.write(f"device-{i};70B3D57E{i:08X};70B3D57ED0000001;Device {i};hall {i % 97};{key};false\n")
with open(os.path.join(work, "devices.json"), "w") as f:
    f.write("[")
    for i in range(420000):
        f.write(("," if i else "") + '\n {"device": {"devEui": "70b3d57e%08x", "joinEui": "70b3d57ed0000001", '
                '"name": "device-%d"}, "deviceKeys": {"nwkKey": "%s"}}' % (i, i, key.lower()))
    f.write("]\n")
EOF

measure() {
  local what="$1"
  shift
  # Processor time (user + system) beside the clock's: on a shared machine the clock
  # counts the waits for the processor too.
  /usr/bin/time -o "$work/time" -f "%e %U %S %M" "$@" >/dev/null 2>&1 || true
  read -r seconds user system kb < <(tail -1 "$work/time")
  printf '%-46s %6.2f s (processor %5.2f s)  %7.1f MB peak\n' "$what" "$seconds" \
    "$(echo "$user + $system" | bc -l)" "$(echo "$kb / 1024" | bc -l)"
}

ls -l "$work"/devices.csv "$work"/devices.json | awk '{printf "%s: %.1f MB\n", $NF, $5 / 1048576}'
measure "tq520 frame, 100000 frames" "$tool" frame "$work/p" --log "$work/frames.log"
measure "tq520 frame --format json, 100000 frames" "$tool" frame "$work/p" --format json --log "$work/frames.log"
measure "tq520 import, 420000-device CSV (refused)" "$tool" import "$work/p" --table devices "$work/devices.csv"
measure "tq520 import, 420000-device JSON (refused)" "$tool" import "$work/p" --table devices "$work/devices.json"
