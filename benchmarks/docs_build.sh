#!/usr/bin/env bash
# Times what the build spends on the program's own documents: the 26 methodology pages and both
# manuals (target: under 30 s on 2 cores). Usage: benchmarks/docs_build.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export QT_QPA_PLATFORM=offscreen
runs=3
start=$(date +%s.%N)
for _ in $(seq $runs); do
    "$build/tools/tavlin-pages" pages data/methodology "$build/stage" data/reference/breastfed "$out" 2>/dev/null
    "$build/tools/tavlin-manual" data/manual "$build/stage" "$out" 2>/dev/null
done
end=$(date +%s.%N)
awk -v s="$start" -v e="$end" -v n="$runs" -v f="$(ls "$out" | wc -l)" \
    'BEGIN { printf "pages and manuals: %.2f s per build (%d files)\n", (e - s) / n, f }'
