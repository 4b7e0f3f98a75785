#!/usr/bin/env bash
# Builds the program (only the program and its profile-guided training build, build-profile/: the
# tests and benchmarks are scripts/test.sh's) and runs its demo job in batch mode (no display needed):
# "qumbra -X6" cuts the NC program of examples/ on a box work with the demo's tool table, controller
# and machine, records the run in the macro log build/demo/qumbra.log (the run's alarms appended as
# "(NC line) - text"; "alarm.txt" holds the radius-offset gouges when the program has any) and saves
# the cut work as build/demo/pocket.dme; a second run converts that work into build/demo/pocket.stl
# for any 3D viewer. The script exits with the cutting run's exit code (0 clean, 1 alarms, 2 a step
# could not be done).
set -euo pipefail
cd "$(dirname "$0")/.."
QUMBRA_BUILD_TARGET=qumbra bash scripts/build.sh build
rm -rf build/demo
status=0
bash scripts/demo_job.sh build/qumbra build/demo || status=$?
cd build/demo
echo "macro log (build/demo/qumbra.log):"
cat qumbra.log
if [ -f alarm.txt ]; then echo "radius-offset gouges (build/demo/alarm.txt):"; cat alarm.txt; fi
if [ -f pocket.dme ]; then echo "cut work: build/demo/pocket.dme"; else echo "no cut work was saved"; fi
if [ -f pocket.stl ]; then echo "cut work as STL: build/demo/pocket.stl"; fi
exit "$status"
