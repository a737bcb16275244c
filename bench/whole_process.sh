#!/usr/bin/env bash
# Whole-process figures of long stories: `taleon check` and `taleon run` to
# the first frame, from the start of the process to its exit, with the peak
# resident memory, for stories of 5,000, 50,000 and 200,000 lines, each
# written in game.json and as a story script. For game.json, `taleon run` is
# paired with the bare parse (taleon_bare_parse: the file mapped and every
# value read on demand, nothing built), run in turn with it, and the ratio
# of the two is taken pair by pair, so that a drift of the machine's speed
# moves both alike.
#
#   bench/whole_process.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR holds taleon, taleon_long_story and taleon_bare_parse (default:
# build-release, made with -DCMAKE_BUILD_TYPE=Release). Each figure is the
# median of RUNS runs (default 9), after one run that is not counted;
# hyperfine's figures are printed too when it is installed.
set -euo pipefail
build=${1:-build-release}
runs=${2:-9}
taleon="$build/taleon"
generator="$build/taleon_long_story"
bare="$build/taleon_bare_parse"
for tool in "$taleon" "$generator" "$bare"; do
  [[ -x $tool ]] || { echo "error: $tool is not built (cmake --build $build --target taleon taleon_long_story taleon_bare_parse)" >&2; exit 2; }
done
[[ -x /usr/bin/time ]] || { echo "error: needs GNU time (apt-get install time)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'frames 1\n' > "$work/first-frame.txt"

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Prints "median wall ms, median peak MB" of a command run $runs times: the
# wall time from bash's own clock around the bare command, the peak from GNU
# time in separate runs.
measure() {
  "$@" > /dev/null 2>&1 || true
  local walls=() peaks=() start end wall peak
  for ((i = 0; i < runs; ++i)); do
    start=$EPOCHREALTIME
    "$@" > /dev/null 2>&1 || true
    end=$EPOCHREALTIME
    walls+=("$(awk -v s="$start" -v e="$end" 'BEGIN { print (e - s) * 1000 }')")
    /usr/bin/time -f '%M' -o "$work/peak" "$@" > /dev/null 2>&1 || true
    peaks+=("$(tail -n 1 "$work/peak")")
  done
  wall=$(printf '%s\n' "${walls[@]}" | median)
  peak=$(printf '%s\n' "${peaks[@]}" | median)
  awk -v w="$wall" -v p="$peak" 'BEGIN { printf "%7.1f ms %7.1f MB", w, p / 1024 }'
}

# The wall time of one run of a command, in ms.
wall_ms() {
  local start end
  start=$EPOCHREALTIME
  "$@" > /dev/null 2>&1 || true
  end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" 'BEGIN { print (e - s) * 1000 }'
}

# Prints "median A/B, median B ms, median B peak MB" of two commands run in
# turn $runs times (A then B), the ratio taken pair by pair. The commands
# are given as two strings, split as words.
paired() {
  local a=($1) b=($2) ratios=() bwalls=() bpeaks=() wa wb
  "${a[@]}" > /dev/null 2>&1 || true
  "${b[@]}" > /dev/null 2>&1 || true
  for ((i = 0; i < runs; ++i)); do
    wa=$(wall_ms "${a[@]}")
    wb=$(wall_ms "${b[@]}")
    ratios+=("$(awk -v a="$wa" -v b="$wb" 'BEGIN { print a / b }')")
    bwalls+=("$wb")
    /usr/bin/time -f '%M' -o "$work/peak" "${b[@]}" > /dev/null 2>&1 || true
    bpeaks+=("$(tail -n 1 "$work/peak")")
  done
  awk -v r="$(printf '%s\n' "${ratios[@]}" | median)" -v w="$(printf '%s\n' "${bwalls[@]}" | median)" \
      -v p="$(printf '%s\n' "${bpeaks[@]}" | median)" 'BEGIN { printf "%5.2fx %7.1f ms %7.1f MB", r, w, p / 1024 }'
}

printf '%-8s %-7s %-10s %-24s %-24s %s\n' lines form "story file" "taleon check" "taleon run, first frame" \
  "run / bare parse, bare parse"
for lines in 5000 50000 200000; do
  for form in json script; do
    game="$work/story-$lines-$form"
    "$generator" "$game" "$lines" "$form"
    if [[ $form == json ]]; then size=$(du -m "$game/game.json" | cut -f1); else size=$(du -m "$game/story/story.tale" | cut -f1); fi
    if command -v hyperfine > /dev/null; then
      hyperfine --runs "$runs" --warmup 1 -N "$taleon check $game" "$taleon run $game --script $work/first-frame.txt"
    fi
    pair="-"
    if [[ $form == json ]]; then
      pair=$(paired "$taleon run $game --script $work/first-frame.txt" "$bare $game/game.json")
    fi
    printf '%-8s %-7s %-10s %-24s %-24s %s\n' "$lines" "$form" "${size} MB" "$(measure "$taleon" check "$game")" \
      "$(measure "$taleon" run "$game" --script "$work/first-frame.txt")" "$pair"
  done
done
