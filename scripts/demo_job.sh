#!/usr/bin/env bash
# The demo job of examples/ in batch mode: scripts/demo_job.sh QUMBRA FOLDER copies the demo's NC
# program, settings, tool table, controller and machine into FOLDER (made when missing) and runs
# QUMBRA there: "-X6" cuts the program on a box work and saves it as pocket.dme (the macro log
# qumbra.log records the run), and a second run converts that work into pocket.stl. Exits with the
# cutting run's exit code (0 clean, 1 alarms, 2 a step could not be done), or 2 when the conversion
# failed.
set -euo pipefail
qumbra=$(realpath "$1")
examples="$(cd "$(dirname "$0")/.." && pwd)/examples"
mkdir -p "$2"
cp "$examples"/qumbra.ini "$examples"/demo.ttl "$examples"/fanuc_demo.ctl "$examples"/vmc3.mtl \
  "$examples"/pocket.nc "$2"/
cd "$2"
status=0
"$qumbra" -Iqumbra.ini -X6 "-D(100,80,0,0,0,-25)" -Opocket.dme pocket.nc || status=$?
echo "qumbra -X6 exited with $status"
if [ -f pocket.dme ]; then
  convert=0
  "$qumbra" -Iqumbra.ini -Dpocket.dme -Opocket.stl || convert=$?
  if [ "$convert" -ne 0 ]; then echo "the conversion into STL exited with $convert"; status=2; fi
fi
exit "$status"
