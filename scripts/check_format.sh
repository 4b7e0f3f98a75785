#!/usr/bin/env bash
# Checks that the C++ sources changed since the tree was last formatted follow .clang-format. The
# commit that formatted the whole tree is named in scripts/format_base; the files changed after it
# (and those not committed yet) are checked. Without that commit in the history (a shallow clone),
# every source is checked; outside a git checkout, every source found in the tree's folders. Prints
# the files that differ and exits 1 when there is any.
#   scripts/check_format.sh          the changed files
#   scripts/check_format.sh --all    every source
set -euo pipefail
cd "$(dirname "$0")/.."
sources() { grep -E '\.(cpp|h)$' || true; }
if [ "${1:-}" != "--all" ] && base=$(cat scripts/format_base 2>/dev/null) && git cat-file -e "$base^{commit}" 2>/dev/null; then
  files=$( { git diff --name-only --diff-filter=d "$base" --; git ls-files --others --exclude-standard; } | sources | sort -u)
elif git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files=$(git ls-files | sources)
else
  files=$(find app bench cmake fuzz machine_setup nc platform resources simulation tests view work_model \
    -type f | sources)
fi
faults=0
for f in $files; do
  if ! clang-format --style=file "$f" | cmp -s - "$f"; then
    echo "not formatted: $f (clang-format -i $f)"
    faults=1
  fi
done
exit $faults
