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
  echo "fuzz: $name for ${seconds}s"
  "$t" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=0 \
    "$work" "${seeds[@]}" >"$work/log" 2>&1 || { tail -60 "$work/log"; echo "fuzz: $name FAILED"; exit 1; }
  passed=$((passed + 1))
  rm -rf "$work"
done
echo "fuzz: ${passed} passed, 0 failed"
