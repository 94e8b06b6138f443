#!/usr/bin/env bash
# The survey's summary against WHO's R package for the growth standards, run as a black box on a
# generated survey, with and without its design: every cell within 0.01. Skips where R, its
# survey package or WHO's package source (TAVLIN_ANTHRO_TARBALL, by default
# ../shared/peer-checks/anthro-src.tar.gz beside the source tree) is missing.
# Argument: the stage folder holding tavlin and normy.bin.
set -u
stage=${1:?usage: survey_peer.sh STAGE_DIR}
source_dir=${TAVLIN_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
tarball=${TAVLIN_ANTHRO_TARBALL:-$source_dir/../shared/peer-checks/anthro-src.tar.gz}
data="$source_dir/tests/data"
skip() { echo "SKIP: $*"; exit 77; }
command -v Rscript >/dev/null || skip "no Rscript (r-base-core)"
versions=$(Rscript -e 'suppressMessages(library(survey)); cat(R.version.string, format(packageVersion("survey")))' \
    2>/dev/null) || skip "no R survey package (r-cran-survey)"
[ -f "$tarball" ] || skip "no WHO package source at $tarball"

# WHO's package is installed once per version of its source, in the peers' cache
# (TAVLIN_PEER_CACHE, by default the build folder), and what it computes is kept there by the
# digest of its inputs: a second run on the same survey (the sanitizer build's) takes it from there.
cache=${TAVLIN_PEER_CACHE:-$stage/..}
mkdir -p "$cache" || { echo "FAIL: cannot create $cache" >&2; exit 1; }
sum=$(sha256sum "$tarball" | cut -c1-16)
library="$cache/anthro-r-$sum"
if ! R_LIBS="$library" Rscript -e 'suppressMessages(library(anthro))' >/dev/null 2>&1; then
    scratch=$(mktemp -d)
    rm -rf "$library"
    mkdir -p "$scratch/library" "$scratch/source"
    tar -xzf "$tarball" -C "$scratch/source" &&
        R CMD INSTALL -l "$scratch/library" "$scratch"/source/* >"$scratch/install.log" 2>&1 &&
        mv "$scratch/library" "$library" ||
        { tail -5 "$scratch/install.log"; rm -rf "$scratch"; skip "WHO's package does not install"; }
    rm -rf "$scratch"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A program folder of its own, with the staged references: a run holds its folder's lock, so runs
# in the stage folder itself would refuse each other.
program_dir="$work/program"
mkdir -p "$program_dir" && cp "$stage"/normy*.bin "$stage"/*.tvk "$program_dir/" || { echo "FAIL: no staged references" >&2; exit 1; }
failures=0
Rscript "$data/survey-peer.R" generate "$work" || exit 1
for design in design simple; do
    "$stage/tavlin" --dir "$program_dir" --evaluate "$work/$design.csv" --summary "$work/ours-$design.csv" ||
        { echo "FAIL: tavlin --summary ($design)" >&2; failures=$((failures + 1)); continue; }
    key=$(cat "$tarball" "$data/anthro-prevalence.R" "$work/peer.csv" <(echo "$design $versions") |
        sha256sum | cut -c1-32)
    if [ -s "$cache/anthro-$key.csv" ]; then
        cp "$cache/anthro-$key.csv" "$work/peer-$design.csv"
    else
        R_LIBS="$library" Rscript "$data/anthro-prevalence.R" "$work/peer.csv" "$work/peer-$design.csv" "$design" \
            2>/dev/null || { echo "FAIL: WHO's package ($design)" >&2; failures=$((failures + 1)); continue; }
        # Whole before it has its name.
        cp "$work/peer-$design.csv" "$cache/anthro-$key.part" && sync "$cache/anthro-$key.part" &&
            mv "$cache/anthro-$key.part" "$cache/anthro-$key.csv"
    fi
    echo "$design:"
    Rscript "$data/survey-peer.R" compare "$work/ours-$design.csv" "$work/peer-$design.csv" ||
        failures=$((failures + 1))
done
[ "$failures" -eq 0 ]
