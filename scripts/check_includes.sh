#!/usr/bin/env bash
# Checks the include graph of the program's sources against the layering: a
# subsystem includes only itself and what lies below it (inside machine_setup, a sub-folder only
# itself and the sub-folders below it), the FLTK backend is
# included only by the program's entry (app/main), and FLTK, OpenGL and Xlib
# headers are included only inside platform/ui/fltk, and the system headers that reach files, folders
# and processes (dirent.h, sys/stat.h, unistd.h, fcntl.h, spawn.h, sys/wait.h and their kin) only inside
# platform/os: everything else reaches them through platform/os (tests/ and fuzz/ are not checked).
#
#   scripts/check_includes.sh [--counts] [ROOT]
#
# ROOT is the source tree (the repository by default). --counts prints, for each
# pair of subsystems with an upward include, the include lines and files.
# Exit status: 0 when no include goes against the layering, 1 otherwise.
set -euo pipefail

# The allowed order, lowest first: the one place it is written.
LAYERS="platform/os platform/ui resources work_model machine_setup nc simulation view app"
# resources/ sees platform/ only (its place in the order) and is seen only from these layers, which
# link its library.
SIDE="resources"
# machine_setup's sub-folders, lowest first: the settings (the readers' helpers, the settings values),
# the machine, the controller, the tools (the top: they read all three, and the definition reload
# rereads them all).
SUBLAYERS_OF="machine_setup"
SUBLAYERS="settings machine controller tools"
# The include lines allowed against that order, as "file>included header" (an awk alternation):
# the work-settings key table's readers of "CONTROL POINT", which fills the machine's control point,
# and of "MAX MAGAZINE", which allocates the tool arrays that many entries.
SUBLAYER_EXCEPTIONS="machine_setup/settings/work_settings\\.cpp>machine_setup/machine/machine_position\\.h|machine_setup/settings/work_settings\\.cpp>machine_setup/tools/tool_arrays\\.h"
SIDE_SEEN_FROM="view app"
BESIDE="platform/ui/fltk"   # beside the layers, seen only by ENTRY
ENTRY="app/main"
# System headers for files, folders and processes: seen only inside platform/os (an awk alternation).
SYSTEM_FILE_HEADERS="dirent\\.h|fcntl\\.h|unistd\\.h|spawn\\.h|glob\\.h|ftw\\.h|fnmatch\\.h|libgen\\.h|sys/(stat|wait|types|file|mman|statvfs|sendfile|inotify)\\.h"

counts=0
if [ "${1:-}" = "--counts" ]; then counts=1; shift; fi
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"

dirs=""
for d in $LAYERS; do [ -d "$d" ] && dirs="$dirs $d"; done
[ -n "$dirs" ] || { echo "check_includes: no source folders under $root" >&2; exit 1; }

find $dirs -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.hpp' -o -name '*.cc' \) | sort |
  { xargs grep -Hn '^[[:space:]]*#[[:space:]]*include' /dev/null || true; } |
  awk -v layers="$LAYERS" -v beside="$BESIDE" -v entry="$ENTRY" -v counts="$counts" -v side="$SIDE" \
    -v sidefrom="$SIDE_SEEN_FROM" -v syshdr="$SYSTEM_FILE_HEADERS" -v subof="$SUBLAYERS_OF" \
    -v sublayers="$SUBLAYERS" -v subexcept="$SUBLAYER_EXCEPTIONS" '
    function layerof(path,    i, best, bestlen) {
      # Longest matching folder prefix decides; the backend is a layer of its own.
      if (index(path, beside "/") == 1) return "B"
      best = -1; bestlen = 0
      for (i = 1; i <= n; i++)
        if (index(path, names[i] "/") == 1 && length(names[i]) > bestlen) { best = i; bestlen = length(names[i]) }
      return best
    }
    # Rank of the machine_setup sub-folder a path lies in (0: none of them).
    function subrank(path,    i) {
      for (i = 1; i <= ns; i++) if (index(path, subof "/" subnames[i] "/") == 1) return i
      return 0
    }
    BEGIN {
      n = split(layers, names, " "); bad = 0; m = split(sidefrom, seers, " "); for (i = 1; i <= m; i++) seer[seers[i]] = 1
      ns = split(sublayers, subnames, " ")
    }
    {
      file = $0; sub(/:.*/, "", file)
      line = $0; sub(/^[^:]*:/, "", line); lineno = line; sub(/:.*/, "", lineno); sub(/^[^:]*:/, "", line)
      from = layerof(file)
      if (match(line, /<(FL|GL|X11)\//) || match(line, /<(Fl|Fl_[A-Za-z_]*)\.H>/)) {
        if (from != "B") { printf "%s:%s: toolkit header outside %s: %s\n", file, lineno, beside, line; bad++ }
        next
      }
      if (match(line, "<(" syshdr ")>")) {
        if (names[from] != "platform/os") { printf "%s:%s: file or process header outside platform/os: %s\n", file, lineno, line; bad++ }
        next
      }
      if (!match(line, /"[^"]*"/)) next
      inc = substr(line, RSTART + 1, RLENGTH - 2)
      to = layerof(inc)
      if (to == -1) next
      if (to == "B") {
        if (from == "B" || index(file, entry "/") == 1) next
        printf "%s:%s: %s included outside %s: %s\n", file, lineno, beside, entry, inc; bad++
        pair = names[from == "B" ? 0 : from] " -> " beside
      } else if (from == "B") {
        if (to <= 2) next    # the backend sees platform/os and platform/ui only
        printf "%s:%s: %s includes %s\n", file, lineno, beside, inc; bad++
        pair = beside " -> " names[to]
      } else if (to > from) {
        printf "%s:%s: upward include (%s -> %s): %s\n", file, lineno, names[from], names[to], inc; bad++
        pair = names[from] " -> " names[to]
      } else if (to == from && names[from] == subof && subrank(inc) > subrank(file) && subrank(file) > 0 &&
                 !match(file ">" inc, "^(" subexcept ")$")) {
        printf "%s:%s: upward include inside %s (%s -> %s): %s\n", file, lineno, subof, subnames[subrank(file)],
          subnames[subrank(inc)], inc; bad++
        pair = subof "/" subnames[subrank(file)] " -> " subof "/" subnames[subrank(inc)]
      } else if (names[to] == side && from != to && !(names[from] in seer)) {
        printf "%s:%s: %s seen from %s: %s\n", file, lineno, side, names[from], inc; bad++
        pair = names[from] " -> " names[to]
      } else next
      lines[pair]++
      if (!((pair, file) in seen)) { seen[pair, file] = 1; files[pair]++ }
    }
    END {
      if (counts) for (p in lines) printf "count %s: %d lines / %d files\n", p, lines[p], files[p]
      if (bad) { printf "check_includes: %d include(s) against the layering\n", bad; exit 1 }
      print "check_includes: include graph follows the layering"
    }'
