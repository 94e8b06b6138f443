#!/usr/bin/env bash
# Installs what Tavlin needs on Debian 12, builds it, and then runs it (run) or tests it (test).
# Safe to run again: packages already present are not fetched, builds are incremental.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-run}
# Each step's wall time goes to standard error, so a slow test command shows where its time went.
step_start=$SECONDS
step() {
    echo "setup.sh: $1 took $((SECONDS - step_start)) s" >&2
    step_start=$SECONDS
}

packages=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev
          libcrypto++-dev libjpeg62-turbo-dev zlib1g-dev googletest libgtest-dev
          libbenchmark-dev fonts-liberation fontconfig xvfb xauth qt6-translations-l10n openbox xdotool
          x11-utils wmctrl poppler-utils unzip libreoffice-calc-nogui lld
          file dpkg-dev lintian appstream desktop-file-utils man-db debootstrap
          r-base-core r-cran-survey)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y --no-install-recommends "${missing[@]}"
fi
step "package installation"

jobs=$(nproc)
case "$mode" in
run)
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVLIN_BUILD_TESTS=OFF -DTAVLIN_BUILD_BENCHMARKS=OFF
    cmake --build build -j "$jobs" --target tavlin stage_data
    exec build/stage/tavlin "${@:2}"
    ;;
test)
    # The same tests run twice: from the normal build, then under AddressSanitizer and
    # UndefinedBehaviorSanitizer from a build of their own. That build runs from the start at the
    # lowest priority: it takes the processor time the normal build and its tests leave (a compile
    # waiting for another, a test waiting on the network, a window or a file); they run as if alone.
    # Both builds are made from scratch, so the sources of a library or a tool go through the
    # compiler a few at a time (a unity build): the headers they share are read once per batch.
    mkdir -p build-asan
    # Its tests take what LibreOffice and WHO's R package made of the same inputs from the normal
    # build's cache rather than start them again.
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVLIN_SANITIZE=ON -DTAVLIN_BUILD_BENCHMARKS=OFF \
        -DCMAKE_UNITY_BUILD=ON -DTAVLIN_PEER_CACHE="$PWD/build/peer-cache" >build-asan/configure.log 2>&1 || { cat build-asan/configure.log; exit 1; }
    # A process group of its own (job control), to be stopped whole; not a session of its own,
    # where the scheduler would give it a share equal to this one's whatever its priority.
    set -m
    nice -n 19 cmake --build build-asan -j "$jobs" >build-asan/build.log 2>&1 &
    sanitizer_build=$!
    set +m
    trap 'kill -- "-$sanitizer_build" 2>/dev/null' EXIT
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_UNITY_BUILD=ON
    cmake --build build -j "$jobs"
    step "build (the sanitizer build beside it)"
    ctest --test-dir build --output-on-failure -j "$jobs"
    step "tests (the sanitizer build beside them)"
    if ! wait "$sanitizer_build"; then
        cat build-asan/build.log
        exit 1
    fi
    trap - EXIT
    tail -n 1 build-asan/build.log
    step "sanitizer build, what was left of it"
    ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir build-asan --output-on-failure -j "$jobs"
    step "sanitizer tests"
    ;;
*)
    echo "usage: scripts/setup.sh run|test" >&2
    exit 2
    ;;
esac
