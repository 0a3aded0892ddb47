#!/usr/bin/env bash
# Builds the libFuzzer targets in build-fuzz/ (clang, address and undefined
# behaviour sanitizers) and runs them.
#
#   scripts/fuzz.sh [seconds]       fuzz each target for that long (default 60),
#                                   one after the other
#   scripts/fuzz.sh --seeds-only    run each target once over its committed
#                                   corpus (fuzz/corpus/<target>/) and stop
#   --parallel N                    with [seconds]: up to N targets at once
#   --target NAME                   only that target (may be repeated)
#
# New inputs go to build-fuzz/corpus/<target>/, crashing ones to
# build-fuzz/findings/<target>/; the committed corpus is never written.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"

seconds=60
seeds_only=0
parallel=1
selected=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seeds-only) seeds_only=1 ;;
    --parallel) parallel="$2"; shift ;;
    --target) selected+=("$2"); shift ;;
    -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
    *[!0-9]*|'') echo "unknown argument: $1" >&2; exit 2 ;;
    *) seconds="$1" ;;
  esac
  shift
done

targets=(fuzz_envelope fuzz_shared_book fuzz_ledger_forms fuzz_preferences
         fuzz_structured_columns fuzz_aes_crypt fuzz_zip_archive fuzz_amount_expression
         fuzz_session)
targets+=(fuzz_lottie_loader fuzz_webdav_listing fuzz_import_rules)
targets+=(fuzz_backup_restore)
targets+=(fuzz_wechat_redirect)
targets+=(fuzz_currency_data)
targets+=(fuzz_cloud_answers)
targets+=(fuzz_fixed_deposit)
targets+=(fuzz_image_lists)
targets+=(fuzz_gold_feeds)
targets+=(fuzz_item_records)
targets+=(fuzz_invoice_recognition)
targets+=(fuzz_update_texts)
targets+=(fuzz_announce_template)
targets+=(fuzz_photo_list)
targets+=(fuzz_theme_bundle)
targets+=(fuzz_heic_image)
if [ ${#selected[@]} -gt 0 ]; then
  targets=("${selected[@]}")
fi

export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$top}"
build=build-fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DPIMO_BUILD_TESTS=OFF -DPIMO_BUILD_FUZZ=ON >/dev/null
cmake --build "$build" --target "${targets[@]}" -- -j "${PIMO_FUZZ_BUILD_JOBS:-$(nproc)}"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_stack_use_after_return=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

if [ "$seeds_only" -eq 1 ]; then
  passed=0
  failed=0
  for target in "${targets[@]}"; do
    seeds=(fuzz/corpus/"$target"/*)
    if "$build/fuzz/$target" "${seeds[@]}" >"$build/$target.seeds.log" 2>&1; then
      echo "$target: ${#seeds[@]} seeds read"
      passed=$((passed + 1))
    else
      echo "$target: FAILED on its seeds" >&2
      tail -40 "$build/$target.seeds.log" >&2
      failed=$((failed + 1))
    fi
  done
  echo "fuzz: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
fi

run_target() {
  local target="$1"
  local corpus="$build/corpus/$target" findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings"
  local status=0
  "$build/fuzz/$target" "$corpus" "fuzz/corpus/$target" \
    -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=2048 \
    -artifact_prefix="$findings/" >"$build/$target.log" 2>&1 || status=$?
  echo "$status" >"$build/$target.status"
}

summary() {
  local target="$1" status="$2" log="$build/$1.log"
  local runs time found
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' | tail -1 || true)
  time=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | grep -o 'in [0-9]*' | grep -o '[0-9]*' || true)
  found=$(find "$build/findings/$target" -type f | wc -l)
  echo "$target: exit $status, ${time:-?} s, ${runs:-?} executions, $found finding(s) (log $log)"
}

for target in "${targets[@]}"; do
  rm -f "$build/$target.status"
  run_target "$target" &
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do
    wait -n || true
  done
done
wait
failed=0
for target in "${targets[@]}"; do
  status=$(cat "$build/$target.status" 2>/dev/null || echo 1)
  summary "$target" "$status"
  [ "$status" -eq 0 ] || failed=1
done
exit "$failed"
