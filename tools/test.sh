#!/bin/bash
# Installs what is missing, builds all four targets and the sanitizer builds,
# and runs every test: unit tests (plain, AddressSanitizer + UBSan,
# ThreadSanitizer), the Windows unit tests under Wine, and the end-to-end tests
# that drive each GUI build under Xvfb.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
tools/setup.sh
tools/build.sh

failed=0
run() {  # run LABEL COMMAND...: runs one suite, remembering a failure
    echo "== $1"
    shift
    "$@" || failed=1
}
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1
# The transfer tests reach the stand-in web service here; the Windows test
# programs under Wine cannot start it themselves.
service_data=$(mktemp -d)
python3 tools/webservice.py "$service_data" >"$service_data/address" &
service_pid=$!
trap 'kill $service_pid 2>/dev/null; rm -rf "$service_data"' EXIT
for _ in $(seq 50); do grep -q listening "$service_data/address" && break; sleep 0.1; done
export CORVANE_TEST_SERVICE=$(sed -n 's/^listening on //p' "$service_data/address")
for build in unit asan tsan win-x64 win-x86; do
    run "ctest $build" ctest --test-dir "${CORVANE_OUT:-$here}/build/$build" --output-on-failure
done
# The readers of outside text under libFuzzer and AddressSanitizer, 30 seconds
# each, starting from the corpus a previous run left behind; the script readers
# start from the words they look for.
run "build fuzz" tools/build.sh fuzz
for target in run_history shell_history unzip settings description description_writer sysexec run_logs \
              command_line; do
    corpus="${CORVANE_OUT:-$here}/build/fuzz/corpus-$target"
    mkdir -p "$corpus"
    dict=()
    case $target in description*) dict=(-dict=tests/fuzz/description.dict) ;; esac
    run "fuzz $target" "${CORVANE_OUT:-$here}/build/fuzz/${target}_fuzz" -max_total_time=30 -max_len=20000 \
        -print_final_stats=0 "${dict[@]}" "$corpus"
done
run "include layers" python3 tools/check_layers.py
run "support scripts and end-to-end" python3 -m pytest -q tests/python tests/e2e
if [ $failed = 0 ]; then echo "test: all suites passed"; else echo "test: some suites failed"; fi
exit $failed
