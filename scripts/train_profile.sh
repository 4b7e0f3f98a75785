#!/usr/bin/env bash
# The training run of a profile-guided build: scripts/train_profile.sh DIR, DIR a build configured
# with -DQUMBRA_PROFILE=generate. Its programs run what users' runs run most: the finishing program
# of bench/ (a ball along Z over a relief, at 0.2 mm on two threads, so that the worker rounds run
# too), the demo job of examples/, the cutting benchmark's tools, upright and tilted, on fewer
# positions, and a short pass of the other benchmarks (each hot path has one: five-axis kinematics,
# head models, replace rules, the view's lists, work creation, STL, ...), side by side. Those whose
# cases run for minutes at any setting (or, counting from many threads, slow to a crawl) are left
# out. Their counts land in the build's QUMBRA_PROFILE_DATA folder.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$(cd "$1" && pwd)
benchmarks=(dexel dialect_keywords kinematics motion_delivery nc_data_check nc_interpreter nc_line_reader
  nurbs_stepping panel_progress part_models picking_tool_path ray_summaries root_solvers
  select_current_tool stl view work_creation work_surface)
cmake --build "$dir" -j"$(nproc 2>/dev/null || echo 2)" --target qumbra cutting_bench finishing_program_data \
  "${benchmarks[@]/%/_bench}"
cpus=0
if [ "$(nproc 2>/dev/null || echo 1)" -gt 1 ]; then cpus=0,1; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
finishing="$dir/bench/finishing_0.2"
cp "$finishing"/qumbra.ini "$finishing"/finish.* "$finishing"/pocket.nc "$work"/
# A run exits with 1 when it raised alarms, which the training does not mind.
run() { "$@" || [ $? -eq 1 ]; }
(cd "$work" && run taskset -c "$cpus" "$dir/qumbra" -Iqumbra.ini -X6 "-D(167,208,0,0,0,-7)" -Opocket.dme pocket.nc)
rm -rf "$work"/*
run bash scripts/demo_job.sh "$dir/qumbra" "$work" >/dev/null
QUMBRA_BENCH_POSITIONS=600 "$dir/bench/cutting_bench" \
  --benchmark_filter='^BM_(Cut|TorusHull)[A-Za-z0-9]*/(iterations|min_time)|Threads/threads:2/' >/dev/null 2>&1
rm -rf "$work"/*
pids=()
for name in "${benchmarks[@]}"; do
  (cd "$work" && "$dir/bench/${name}_bench" --benchmark_min_time=0.01 >/dev/null 2>&1) &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done
