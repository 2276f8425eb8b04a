#!/usr/bin/env bash
# Runs every built fuzz target briefly, each from its seed corpus in fuzz/corpus/<name>/, side by
# side: as many at once as FUZZ_JOBS (default scripts/jobs, which leaves every target the 2 GiB
# its -rss_limit_mb allows). Each target still runs for FUZZ_SECONDS in its own folder with its
# own log; the first failure prints its log, stops the targets still running and fails the run.
set -euo pipefail
bin_dir=${1:?usage: fuzz/run.sh <folder of fuzz_* executables>}
here=$(cd "$(dirname "$0")" && pwd)
jobs=${FUZZ_JOBS:-$("$here/../scripts/jobs")}
((jobs >= 1)) || jobs=1
# Twenty seconds a target wherever it runs: a machine of fewer cores takes longer over the phase
# rather than fuzzing each reader less.
seconds=${FUZZ_SECONDS:-20}
# libFuzzer stops once the whole seconds since its start pass its -max_total_time, that is a second
# after it: -max_total_time=20 ran 21.1 s and 19 ran 20.2 s. One less makes each target run its
# FUZZ_SECONDS and no longer (0 would mean no limit, so one second runs two).
limit=$((seconds > 1 ? seconds - 1 : seconds))
shopt -s nullglob
targets=("$bin_dir"/fuzz_*)
if ((${#targets[@]} == 0)); then
  echo "fuzz: no targets built"
  exit 0
fi
# Targets that read XML get a dictionary of the names the readers look for, generated from the
# readers' sources; a target reads XML when it, or a helper of fuzz/ it includes, includes a
# header of a layer that reads part XML. Targets that read the layout input (they include a
# header of its layer), or the builder's input read back from it, get a dictionary of their keys
# and kind names, generated from their record descriptions.
run_dir=$(mktemp -d)
declare -A running=()  # pid -> target name
stop_running() {
  local pid
  for pid in "${!running[@]}"; do
    kill -- "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
}
trap 'stop_running; rm -rf "$run_dir"' EXIT
dict="$run_dir/wordml.dict"
"$here/wordml_dict.py" "$here/../src" >"$dict"
layout_dict="$run_dir/layout.dict"
"$here/layout_dict.py" "$here/../src" >"$layout_dict"
reads_xml() {
  local src="$here/$1.cpp" helpers
  [ -f "$src" ] || return 1
  helpers=$(sed -nE 's/^#include "([a-z_]+\.hpp)"$/\1/p' "$src" | sed "s|^|$here/|")
  # shellcheck disable=SC2086
  grep -qE '^#include "(xml|docx_read|docx_source|docx_document)/|^#include "support/(main_story|document_reads)' \
    "$src" $helpers 2>/dev/null
}
reads_layout_input() {
  grep -Eq '^#include "(layout_input|build_input)/' "$here/$1.cpp" 2>/dev/null
}
# One target in its own folder, its seeds generated there; its output goes to the folder's log.
fuzz_one() {
  local t=$1 name=$2 work=$3 seeds=() options=()
  [ -d "$here/corpus/$name" ] && seeds=("$here/corpus/$name")
  # Targets that need binary seeds (zip packages) build them with a generator script.
  if [ -x "$here/corpus/$name.py" ]; then
    "$here/corpus/$name.py" "$work/seeds" && seeds+=("$work/seeds")
  fi
  reads_xml "$name" && options+=("-dict=$dict")
  reads_layout_input "$name" && options+=("-dict=$layout_dict")
  mkdir -p "$work/corpus"
  # Ten seconds an input catches a hang; the export target runs whole-document exports, some of
  # them twice, per input, which under the sanitizers takes seconds for a package with a large style part.
  # The image target may decode a picture of the most pixels a header may claim (33,554,432, from
  # an RLE bitmap of a few hundred bytes) three times an input: 19 s under the sanitizers alone,
  # 6 s since the decoder fills and reduces such a picture in blocks; the room stays for a loaded machine.
  local timeout=10
  [ "$name" = export_markdown ] && timeout=30
  [ "$name" = image_bytes ] && timeout=60
  exec "$t" -max_total_time="$limit" -rss_limit_mb=2048 -timeout="$timeout" -print_final_stats=0 "${options[@]}" \
    "$work/corpus" "${seeds[@]}"
}
passed=0
failed=0
# Waits for one running target; a failure prints its log and ends the run.
reap_one() {
  local pid status=0
  wait -n -p pid "${!running[@]}" || status=$?
  local name=${running[$pid]}
  unset "running[$pid]"
  if ((status != 0)); then
    failed=$((failed + 1))
    tail -60 "$run_dir/$name/log"
    echo "fuzz: $name FAILED (exit $status)"
    echo "fuzz: ${passed} passed, ${failed} failed"
    exit 1
  fi
  passed=$((passed + 1))
  rm -rf "${run_dir:?}/$name"
}
echo "fuzz: ${#targets[@]} targets, ${jobs} at a time, ${seconds}s each"
for t in "${targets[@]}"; do
  while ((${#running[@]} >= jobs)); do
    reap_one
  done
  name=$(basename "$t"); name=${name#fuzz_}
  work="$run_dir/$name"
  mkdir -p "$work"
  if reads_xml "$name"; then
    echo "fuzz: $name for ${seconds}s with the WordprocessingML dictionary"
  elif reads_layout_input "$name"; then
    echo "fuzz: $name for ${seconds}s with the layout input dictionary"
  else
    echo "fuzz: $name for ${seconds}s"
  fi
  fuzz_one "$t" "$name" "$work" >"$work/log" 2>&1 &
  running[$!]=$name
done
while ((${#running[@]} > 0)); do
  reap_one
done
echo "fuzz: ${passed} passed, ${failed} failed"
