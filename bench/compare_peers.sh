#!/usr/bin/env bash
# Measures the Duplicate and Similar engines against the programs users pick
# today, on the same generated trees, in one run: wall time, CPU time (user
# and system) and peak memory of each, the ratio to ours, and whether the
# groups are the same; then the Duplicate scan's peak resident size on a tree
# of --memory-files small files.
#
#   bench/compare_peers.sh [--files N] [--pictures N] [--runs N] [--seed N]
#                          [--picture-peer-runs N] [--memory-files N]
#                          [--syscalls] [--work DIR] [--build DIR]
#
# Peers come from Debian and are installed here when missing (jdupes, rdfind,
# fdupes, rmlint; findimagedupes for pictures); one that cannot be installed
# is skipped with a note. Trees are rebuilt only when their size or seed
# changes. Every figure is the median of --runs warm-cache runs (default 5),
# taken in rounds that run every program once, so a busy machine weighs on
# all of them alike; findimagedupes, being slow, runs --picture-peer-runs
# times (default 1). --memory-files 0 leaves the memory tree out. The load
# average is printed beside each table: on a shared machine wall times move
# with it, CPU times much less. --syscalls adds one `strace -c -f` run of
# ours and of jdupes on the file tree: the system calls each makes per file.
set -euo pipefail
cd "$(dirname "$0")/.."

files=50000
pictures=240
runs=5
picture_peer_runs=1
memory_files=1000000
syscalls=0
seed=1
work=/tmp/sweepora-bench
build=build-bench
while [ $# -gt 0 ]; do
  case "$1" in
    --files) files=$2; shift 2 ;;
    --pictures) pictures=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --picture-peer-runs) picture_peer_runs=$2; shift 2 ;;
    --memory-files) memory_files=$2; shift 2 ;;
    --syscalls) syscalls=1; shift ;;
    --work) work=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    *) echo "usage: $0 [--files N] [--pictures N] [--runs N] [--seed N] [--picture-peer-runs N]" \
            "[--memory-files N] [--syscalls] [--work DIR] [--build DIR]" >&2; exit 2 ;;
  esac
done
export LC_ALL=C

# ---- tools ----
notes=()
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
updated=0
install() {  # <package>: installs it unless present; false when it cannot be
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed' && return 0
  if [ $updated -eq 0 ]; then
    $SUDO apt-get update -qq >/dev/null 2>&1 || true
    updated=1
  fi
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "$1" >/dev/null 2>&1
}
install time || { echo "GNU time is needed and could not be installed" >&2; exit 1; }
[ "$syscalls" -eq 0 ] || install strace || { echo "strace is needed for --syscalls and could not be installed" >&2; exit 1; }
peers=()
for p in jdupes rdfind fdupes rmlint findimagedupes; do
  if install "$p"; then peers+=("$p"); else notes+=("$p skipped: it could not be installed from Debian"); fi
done
has() { [[ " ${peers[*]} " == *" $1 "* ]]; }

scripts/deps
cmake -S . -B "$build" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release -DSWEEPORA_UI=OFF >/dev/null
cmake --build "$build" -j3 --target sweepora_groups sweepora_bench_tree >/dev/null
build=$(cd "$build" && pwd -P)
ours="$build/bench/sweepora_groups"
maketree="$build/bench/sweepora_bench_tree"

# ---- trees ----
mkdir -p "$work"
work=$(cd "$work" && pwd -P)
tree_files="$work/files-$files-$seed"
tree_pictures="$work/photos-$pictures-$seed"  # named apart from the older mixed picture set
tree_many="$work/many-$memory_files-$seed"
[ -d "$tree_files" ] || { echo "building $tree_files"; "$maketree" files "$tree_files" "$files" "$seed"; }
[ "$memory_files" -eq 0 ] || [ -d "$tree_many" ] || {
  echo "building $tree_many"
  "$maketree" many "$tree_many" "$memory_files" "$seed"
}
[ -d "$tree_pictures" ] || { echo "building $tree_pictures"; "$maketree" pictures "$tree_pictures" "$pictures" "$seed"; }
# Warm the page cache so every program sees the same cache.
find "$tree_files" "$tree_pictures" -type f -print0 | xargs -0 cat > /dev/null
out="$work/out"
rm -rf "$out" && mkdir -p "$out"

# ---- group formats ----
# Every output is turned into "group-id<TAB>path" lines, then into the
# driver's format: sorted paths, groups by first path, a blank line between.
pairs_from_blank_separated() { awk 'BEGIN { g = 0 } NF == 0 { if (n) { g++; n = 0 } next } { print g "\t" $0; n++ }'; }
pairs_from_rdfind() {
  grep -v '^#' | awk '{ id = $2 < 0 ? -$2 : $2; name = $0; for (i = 1; i <= 7; i++) sub(/^[^ ]+ /, "", name); print id "\t" name }'
}
pairs_from_lines() { awk '{ for (i = 1; i <= NF; i++) print NR "\t" $i }'; }
canonical() {  # stdin: pairs
  sort -t $'\t' -k1,1n -k2,2 |
    awk -F '\t' 'NR == 1 || $1 != g { g = $1; first = $2 } { print first "\t" $2 }' |
    sort -s -t $'\t' -k1,1 |
    awk -F '\t' 'NR == 1 || $1 != first { if (NR > 1) print ""; first = $1 } { print $2 }'
}

# ---- runs ----
declare -A wall cpu mem groups same
run_once() {  # <name> <command...>: one run, its wall, peak KiB and CPU seconds appended to $out/<name>.runs
  local name=$1
  shift
  rm -f "$out/$name.raw"
  /usr/bin/time -f '%e %M %U %S' -o "$out/$name.time" "$@" > "$out/$name.stdout" 2> "$out/$name.stderr" || true
  tail -n 1 "$out/$name.time" | awk '{ printf "%s %s %.2f\n", $1, $2, $3 + $4 }' >> "$out/$name.runs"
}
median() {  # <file> <column>
  sort -n -k "$2,$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END { print v[int((NR + 1) / 2)] }'
}
settle() {  # <name>: the medians of its runs
  wall[$1]=$(median "$out/$1.runs" 1)
  mem[$1]=$(median "$out/$1.runs" 2)
  cpu[$1]=$(median "$out/$1.runs" 3)
}
load() { cut -d ' ' -f 1-3 /proc/loadavg; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
group_count() { awk 'NF == 0 { g++ } END { if (NR) g++; print g + 0 }' "$1"; }

file_count=$(find "$tree_files" -type f | wc -l)
echo "== duplicate files: $file_count files in $tree_files (load average before: $(load))"
for ((r = 0; r < runs; r++)); do
  run_once ours "$ours" duplicate "$tree_files"
  has jdupes && run_once jdupes jdupes -r -q -A "$tree_files"
  has fdupes && run_once fdupes fdupes -r -q "$tree_files"
  has rdfind && run_once rdfind rdfind -makeresultsfile true -outputname "$out/rdfind.raw" "$tree_files"
  has rmlint && run_once rmlint rmlint -T duplicates -o "fdupes:$out/rmlint.raw" "$tree_files"
done
pairs_from_blank_separated < "$out/ours.stdout" | canonical > "$out/ours.groups"
if has jdupes; then pairs_from_blank_separated < "$out/jdupes.stdout" | canonical > "$out/jdupes.groups"; fi
if has fdupes; then pairs_from_blank_separated < "$out/fdupes.stdout" | canonical > "$out/fdupes.groups"; fi
if has rdfind; then pairs_from_rdfind < "$out/rdfind.raw" | canonical > "$out/rdfind.groups"; fi
if has rmlint; then pairs_from_blank_separated < "$out/rmlint.raw" | canonical > "$out/rmlint.groups"; fi

printf '\n%-10s %9s %8s %10s %14s %8s  %s\n' program "wall s" "cpu s" "peak MiB" "time vs ours" groups \
  "same groups as ours"
for name in ours jdupes fdupes rdfind rmlint; do
  [ -f "$out/$name.runs" ] || continue
  settle "$name"
  verdict=-
  if [ "$name" != ours ]; then
    if cmp -s "$out/$name.groups" "$out/ours.groups"; then verdict=yes; else verdict="NO (diff $out/$name.groups $out/ours.groups)"; fi
  fi
  printf '%-10s %9s %8s %10s %13sx %8s  %s\n' "$name" "${wall[$name]}" "${cpu[$name]}" "$(mib "${mem[$name]}")" \
    "$(ratio "${wall[$name]}" "${wall[ours]}")" "$(group_count "$out/$name.groups")" "$verdict"
done
echo "load average after: $(load)"
echo "ours / jdupes (wall): $(ratio "${wall[ours]}" "${wall[jdupes]:-0}")"
echo "ours / jdupes (cpu): $(ratio "${cpu[ours]}" "${cpu[jdupes]:-0}")"

if [ "$syscalls" -eq 1 ]; then
  echo
  echo "== system calls per file ($file_count files)"
  syscall_table() {  # <name> <command...>: the busiest calls, per file
    local name=$1
    shift
    strace -c -f -o "$out/$name.strace" "$@" > /dev/null 2>&1 || true
    # strace -c rows: % time, seconds, usecs/call, calls, [errors,] name.
    awk '$4 ~ /^[0-9]+$/ { print $4, $NF }' "$out/$name.strace" | sort -k1,1nr |
      awk -v n="$file_count" -v who="$name" '
        $2 == "total" { line = sprintf("%-8s %6.2f in all:", who, $1 / n); next }
        k++ < 8 { rest = rest sprintf(" %s %.2f", $2, $1 / n) }
        END { print line rest }'
  }
  syscall_table ours "$ours" duplicate "$tree_files"
  has jdupes && syscall_table jdupes jdupes -r -q -A "$tree_files"
fi

# ---- pictures ----
planted="$tree_pictures.planted"
found() {  # <pairs file>: planted groups whose pictures all stand in one group
  awk -F '\t' '
    function flush() { if (n) { total++; if (ok) hit++ } n = 0; ok = 1; g = "" }
    BEGIN { ok = 1 }
    FNR == NR { gid[$2] = $1; next }
    NF == 0 { flush(); next }
    { n++; if (!($1 in gid)) ok = 0; else if (g == "") g = gid[$1]; else if (gid[$1] != g) ok = 0 }
    END { flush(); printf "%d of %d", hit, total }' "$1" "$planted"
}
echo
echo "== similar pictures: $(find "$tree_pictures" -type f | wc -l) pictures in $tree_pictures (load average before: $(load))"
for ((r = 0; r < runs; r++)); do
  run_once similar "$ours" similar "$tree_pictures"
  if has findimagedupes && [ "$r" -lt "$picture_peer_runs" ]; then
    run_once findimagedupes findimagedupes -t 90% -R -q "$tree_pictures"
  fi
done
pairs_from_blank_separated < "$out/similar.stdout" > "$out/similar.pairs"
if has findimagedupes; then pairs_from_lines < "$out/findimagedupes.stdout" > "$out/findimagedupes.pairs"; fi
printf '\n%-15s %9s %8s %10s %14s %8s  %s\n' program "wall s" "cpu s" "peak MiB" "time vs ours" groups \
  "planted groups found"
for name in similar findimagedupes; do
  [ -f "$out/$name.runs" ] || continue
  settle "$name"
  count=$(cut -f1 "$out/$name.pairs" | sort -u | wc -l)
  printf '%-15s %9s %8s %10s %13sx %8s  %s\n' "$([ $name = similar ] && echo ours || echo $name)" "${wall[$name]}" \
    "${cpu[$name]}" "$(mib "${mem[$name]}")" "$(ratio "${wall[$name]}" "${wall[similar]}")" "$count" \
    "$(found "$out/$name.pairs")"
done
echo "load average after: $(load)"
echo "ours / findimagedupes (wall): $(ratio "${wall[similar]}" "${wall[findimagedupes]:-0}")"
echo "ours / findimagedupes (cpu): $(ratio "${cpu[similar]}" "${cpu[findimagedupes]:-0}")"

# ---- memory ----
if [ "$memory_files" -gt 0 ]; then
  echo
  echo "== memory: the Duplicate scan of $memory_files small files in $tree_many"
  "$ours" duplicate "$tree_many" --peak 2>&1 > /dev/null | grep 'peak resident size'
fi

for note in "${notes[@]}"; do echo "note: $note"; done
echo "outputs: $out"
