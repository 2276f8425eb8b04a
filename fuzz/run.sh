#!/usr/bin/env bash
# Runs every built fuzz target briefly, each from its seed corpus in fuzz/corpus/<name>/.
set -euo pipefail
bin_dir=${1:?usage: fuzz/run.sh <folder of fuzz_* executables>}
seconds=${FUZZ_SECONDS:-20}
here=$(cd "$(dirname "$0")" && pwd)
shopt -s nullglob
targets=("$bin_dir"/fuzz_*)
if ((${#targets[@]} == 0)); then
  echo "fuzz: no targets built"
  exit 0
fi
# Targets that read XML get a dictionary of the names the readers look for, generated from the
# readers' sources; a target reads XML when it, or a helper of fuzz/ it includes, includes a
# header of a layer that reads part XML.
dict_dir=$(mktemp -d)
trap 'rm -rf "$dict_dir"' EXIT
dict="$dict_dir/wordml.dict"
"$here/wordml_dict.py" "$here/../src" >"$dict"
reads_xml() {
  local src="$here/$1.cpp" helpers
  [ -f "$src" ] || return 1
  helpers=$(sed -nE 's/^#include "([a-z_]+\.hpp)"$/\1/p' "$src" | sed "s|^|$here/|")
  # shellcheck disable=SC2086
  grep -qE '^#include "(xml|docx_read|docx_source|docx_document)/|^#include "support/(main_story|document_reads)' \
    "$src" $helpers 2>/dev/null
}
passed=0
for t in "${targets[@]}"; do
  name=$(basename "$t"); name=${name#fuzz_}
  work=$(mktemp -d)
  seeds=()
  [ -d "$here/corpus/$name" ] && seeds=("$here/corpus/$name")
  # Targets that need binary seeds (zip packages) build them with a generator script.
  if [ -x "$here/corpus/$name.py" ]; then
    "$here/corpus/$name.py" "$work/seeds" && seeds+=("$work/seeds")
  fi
  options=()
  reads_xml "$name" && options+=("-dict=$dict")
  echo "fuzz: $name for ${seconds}s${options:+ with the WordprocessingML dictionary}"
  "$t" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=0 "${options[@]}" \
    "$work" "${seeds[@]}" >"$work/log" 2>&1 || { tail -60 "$work/log"; echo "fuzz: $name FAILED"; exit 1; }
  passed=$((passed + 1))
  rm -rf "$work"
done
echo "fuzz: ${passed} passed, 0 failed"
