#!/usr/bin/env bash
# Builds the fuzz target of the layer's .res and menu template readers with clang (libFuzzer,
# AddressSanitizer, UndefinedBehaviorSanitizer) in build-fuzz and runs it on a copy of the seed
# corpus: fuzz.sh [SECONDS=60]. A crash fails the run; its input is added to
# fuzz/corpus/res_menu, where the replay test (fuzz.ResMenuCorpus.*) fails on it until fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
dir=build-fuzz
corpus=fuzz/corpus/res_menu

CC=clang CXX=clang++ BUILD_TARGET=res_menu_fuzzer bash scripts/build.sh "$dir" -DPLASMA_FUZZ=ON -DPLASMA_BENCH=OFF

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$work/findings"
cp "$corpus"/* "$work/corpus/"

status=0
"$dir/fuzz/res_menu_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/findings/" "$work/corpus" 2>"$work/log" || status=$?
grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+ +DONE)' "$work/log" || true

if [ "$status" -ne 0 ] || [ -n "$(ls -A "$work/findings")" ]; then
    tail -n 60 "$work/log"
    for finding in "$work/findings"/*; do
        [ -e "$finding" ] || continue
        cp "$finding" "$corpus/"
        echo "kept $(basename "$finding") in $corpus: the replay test fails on it until the readers are fixed"
    done
    echo "fuzzing found a fault (exit $status)"
    exit 1
fi
echo "no fault in $seconds s; corpus grew from $(ls "$corpus" | wc -l) to $(ls "$work/corpus" | wc -l) inputs"
