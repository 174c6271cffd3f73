#!/usr/bin/env bash
# Installs what is missing, checks the include layers (tools/check-layers)
# and that nothing changes the disk but through the gateway and its named
# places (tools/check-disk-changes), and that no label, message box or tool
# tip of the interface leaves its text format to guessing
# (tools/check-text-formats),
# builds Lumenquill and its tests (with
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs every test; then
# builds the fuzz targets and runs each over its corpus and a fixed number of
# new inputs.
#
# Each phase starts with a line "== phase NAME <seconds since 1970>"
# (install, configure, build, fuzz, tests), which tools/ci-timing
# reads; nothing follows the tests' summary, so it stays the last word.
set -euo pipefail
cd "$(dirname "$0")"

phase() { echo "== phase $1 $(date +%s.%N)"; }
phase install

packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-webengine-dev qt6-image-formats-plugins libgtest-dev libgmock-dev zip unzip curl python3 libssl-dev
  fonts-dejavu-core fonts-liberation2 xvfb xauth openbox tint2 x11-utils chromium opensp w3c-sgml-lib libxml2-utils clang-16 libclang-rt-16-dev
  libcurl4-openssl-dev libssh2-1-dev libicu-dev apache2 python3-pyftpdlib openssh-server mold)
tools/install-missing.sh "${packages[@]}"

# The include lines keep to the layers of docs/architecture.md, every
# change of the disk to its table "Changes to the disk", and every label of
# the interface states its text format ("Outside words on screen").
tools/check-layers
tools/check-disk-changes
tools/check-text-formats

# The sanitized build is clang's: clang compiles it faster than GCC, and
# builds the fuzz targets beside the tests on the same core libraries
# (LQ_FUZZ), so that the core is compiled once. (A build folder made earlier
# by another compiler is configured afresh.)
build_dir="${LQ_TEST_BUILD_DIR:-build/test}"
phase configure
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++-16 -DCMAKE_BUILD_TYPE=Debug -DLQ_SANITIZE=ON -DLQ_FUZZ=ON \
  -DLQ_BUILD_TESTS=ON -DLQ_BUILD_BENCH=OFF
phase build
cmake --build "$build_dir" -j "${LQ_JOBS:-$(nproc)}"

# --- Fuzzing -----------------------------------------------------------------
# The fuzz targets (libFuzzer with AddressSanitizer and UBSan, built above in
# the test build) run over their corpus as a regression test, then
# try LQ_FUZZ_RUNS new inputs each from the fixed seed LQ_FUZZ_SEED: a count,
# not a time, so that the run tries the same inputs on any machine and gives
# the same answer. LQ_FUZZ_SECONDS fuzzes each target for a time instead (at
# most a minute; 0: the corpus only); a longer run: docs/fuzzing.md. A
# failure here fails the script after the tests below have run, so that
# their summary stays the last word.
phase fuzz
fuzz_status=0
if [ -n "${LQ_FUZZ_SECONDS:-}" ]; then
  fuzz_seconds="$LQ_FUZZ_SECONDS"
  if [ "$fuzz_seconds" -gt 60 ]; then fuzz_seconds=60; fi
  LQ_FUZZ_BUILD_DIR="$build_dir" LQ_FUZZ_SEED="${LQ_FUZZ_SEED:-1}" fuzz/run.sh "$fuzz_seconds" || fuzz_status=$?
else
  LQ_FUZZ_BUILD_DIR="$build_dir" LQ_FUZZ_SEED="${LQ_FUZZ_SEED:-1}" LQ_FUZZ_RUNS="${LQ_FUZZ_RUNS:-4000}" fuzz/run.sh 0 || fuzz_status=$?
fi
# --- End of fuzzing ----------------------------------------------------------

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# Every lane of the tests (one lane: ctest -L unit, ui, site, processes, servers,
# browser or screen; see "Tests" in docs/architecture.md).
# ctest ends with each lane's summed time ("Label Time Summary").
phase tests
test_status=0
ctest --test-dir "$build_dir" --output-on-failure -j "${LQ_JOBS:-$(nproc)}" || test_status=$?
if [ "$test_status" -ne 0 ]; then
  exit "$test_status"
fi
if [ "$fuzz_status" -ne 0 ]; then
  echo "Fuzzing failed with status $fuzz_status (see its output above)" >&2
  exit "$fuzz_status"
fi

