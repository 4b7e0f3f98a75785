#!/usr/bin/env bash
# Configures and builds one tree: scripts/build.sh DIR [extra cmake options]. QUMBRA_BUILD_TARGET
# names the one target to build (default: all).
#
# Without extra options this is the program's own build, and it is profile-guided: a first build in
# DIR-profile writes the counts of its training run (scripts/train_profile.sh) into DIR-profile/data,
# and DIR is built from them. The results are the same; the program runs faster. A build with extra
# options (the sanitizers, QUMBRA_PROFILE=) is a single plain one.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="$1"; shift
jobs=$(nproc 2>/dev/null || echo 2)
target=()
if [ -n "${QUMBRA_BUILD_TARGET:-}" ]; then target=(--target "$QUMBRA_BUILD_TARGET"); fi
if [ "$#" -eq 0 ]; then
  training="$dir-profile"
  mkdir -p "$training"
  data="$(cd "$training" && pwd)/data"
  rm -rf "$data"
  cmake -S . -B "$training" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUMBRA_PROFILE=generate \
    -DQUMBRA_PROFILE_DATA="$data" >/dev/null
  bash scripts/train_profile.sh "$training"
  set -- -DQUMBRA_PROFILE=use -DQUMBRA_PROFILE_DATA="$data"
fi
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$dir" -j"$jobs" "${target[@]}"
