#!/usr/bin/env bash
# Speed and memory of the batch evaluation, end to end through the real program: generates the
# input, runs each job RUNS times (default 3) under /usr/bin/time -v, prints the median wall time,
# lines per second and the peak memory.
# With --velocity, the same, and files of infants with ten visits each from birth to 2 years, the
# children interleaved, once each child's visits in date order and once in reverse: each file's
# runs without and with the option alternate, so that a load on the machine hits both alike, and
# the medians of wall and CPU time (user + system) are compared.
# Then the database export of CHILDREN children with 20 measurements each.
# Usage: benchmarks/exchange_bench.sh STAGE_DIR [LINES] [CHILDREN]
set -euo pipefail
stage=${1:?usage: exchange_bench.sh STAGE_DIR [LINES] [CHILDREN]}
lines=${2:-1000000}
children=${3:-10000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 11 fields per line, every quantity present, ages 0 to 18 years, both sexes.
awk -v n="$lines" 'BEGIN {
    srand(12345);
    print "Ident;Jmeno;Sex;Datnar;Datmer;Vyska;Hmot;OHL;OP;OBR;OBK";
    for (i = 1; i <= n; i++) {
        by = 2000 + int(rand() * 8); age = rand() * 17.5 + 0.3;
        h = 50 + age * 7 + rand() * 6; w = 3.5 + age * 3 + rand() * 3;
        printf "%d;Dítě %d;%d;%d.%d.%d;%d.%d.%d;%.1f;%.1f;%.1f;%.1f;%.1f;%.1f\r\n", i, i, 1 + (i % 2),
            1 + int(rand() * 28), 1 + int(rand() * 12), by, 1 + int(rand() * 28), 1 + int(rand() * 12),
            by + int(age) + 1, h, w, 35 + age, 12 + age / 2, 40 + age * 2, 45 + age * 2.5;
    }
}' | iconv -f UTF-8 -t CP1250 > "$work/in.csv"

# Visit k of every child, then visit k + 1 (or from the last visit back with "reverse").
infants() {
    awk -v n="$lines" -v order="$1" '
    function date(day,  y, mo, len) {  # day 0 = 1.1.2020
        split("31 29 31 30 31 30 31 31 30 31 30 31", len, " ");
        for (y = 2020; day >= 366 - (y > 2020); y++) day -= 366 - (y > 2020);
        if (y > 2020) len[2] = 28;
        for (mo = 1; day >= len[mo]; mo++) day -= len[mo];
        return (day + 1) "." mo "." y;
    }
    BEGIN {
        srand(54321);
        split("0 1 2 3 4 6 9 12 18 24", month, " ");
        print "Ident;Jmeno;Sex;Datnar;Datmer;Vyska;Hmot;OHL";
        children = int(n / 10);
        for (v = 1; v <= 10; v++) {
            k = order == "reverse" ? 11 - v : v;
            for (i = 1; i <= children; i++) {
                m = month[k]; day = int(m * 30.4375 + 0.5) + (k > 1 ? int(rand() * 7) - 3 : 0);
                printf "K%d;Dítě %d;%d;1.1.2020;%s;%.1f;%.2f;%.1f\r\n", i, i, 1 + (i % 2), date(day),
                    50 + 25 * (1 - exp(-m / 8)) + rand(), 3.3 + 9 * (1 - exp(-m / 7)) + rand() / 3, 34.5 + 13 * (1 - exp(-m / 6)) + rand() / 2;
            }
        }
    }' | iconv -f UTF-8 -t CP1250
}
infants forward > "$work/infants.csv"
infants reverse > "$work/infants-reverse.csv"

runs=${RUNS:-3}

run() {  # label, then the command; the median wall time of $runs runs, the largest peak memory
    local label=$1; shift
    local walls=() users=() rss=0 i count=${RUNS:-$runs}
    for ((i = 0; i < count; i++)); do
        /usr/bin/time -v "$@" 2> "$work/time.txt" > /dev/null || { cat "$work/time.txt"; exit 1; }
        walls+=("$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s}' "$work/time.txt")")
        users+=("$(awk -F': ' '/User time/ {print $2}' "$work/time.txt")")
        rss=$(awk -v r="$rss" -F': ' '/Maximum resident set size/ {m = $2 / 1024; printf "%.1f", (m > r ? m : r)}' "$work/time.txt")
    done
    local wall user
    wall=$(printf '%s\n' "${walls[@]}" | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}')
    user=$(printf '%s\n' "${users[@]}" | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}')
    printf '%-40s wall %7.2f s  user %7.2f s  peak %6s MB  (median of %d: %s)' "$label" "$wall" "$user" "$rss" \
        "$count" "${walls[*]}"
    [ -n "${per:-}" ] && awk -v n="$per" -v t="$wall" 'BEGIN { printf "  %.0f lines/s", n / t }'
    echo
}

per=$lines run "evaluate $lines lines -> CSV" "$stage/tavlin" --evaluate "$work/in.csv" --output "$work/out.csv" --dir "$stage"
per=$lines run "evaluate $lines lines -> CSV, --flags" "$stage/tavlin" --evaluate "$work/in.csv" --output "$work/out.csv" --dir "$stage" --flags
# File, then the command: $runs runs each without and with --velocity, in turn.
velocity() {
    local label=$1 i k; shift
    : > "$work/plain.txt"; : > "$work/velocity.txt"
    for ((i = 0; i < runs; i++)); do
        for k in plain velocity; do
            /usr/bin/time -f "%e %U %S %M" "$@" $([ $k = velocity ] && echo --velocity) 2> "$work/time.txt" > /dev/null ||
                { cat "$work/time.txt"; exit 1; }
            tail -1 "$work/time.txt" >> "$work/$k.txt"
        done
    done
    awk -v label="$label" -v runs="$runs" '
        function median(v, n,  i, j, t) {
            for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
            return v[int((n + 1) / 2)]
        }
        FNR == 1 { k++ }
        { wall[k, FNR] = $1; cpu[k, FNR] = $2 + $3; if ($4 / 1024 > peak[k]) peak[k] = $4 / 1024 }
        END {
            for (k = 1; k <= 2; k++) {
                for (i = 1; i <= runs; i++) { w[i] = wall[k, i]; c[i] = cpu[k, i] }
                mw[k] = median(w, runs); mc[k] = median(c, runs)
            }
            printf "%-40s wall %5.2f / %5.2f s (%+.0f %%)  CPU %5.2f / %5.2f s (%+.0f %%)  peak %.0f / %.0f MB  (median of %d, without / with --velocity)\n",
                label, mw[1], mw[2], 100 * (mw[2] / mw[1] - 1), mc[1], mc[2], 100 * (mc[2] / mc[1] - 1), peak[1], peak[2], runs
        }' "$work/plain.txt" "$work/velocity.txt"
}
for f in in infants infants-reverse; do
    velocity "$f $lines lines -> CSV, --velocity" "$stage/tavlin" --evaluate "$work/$f.csv" --output "$work/out.csv" --dir "$stage"
done
# The same on one core only: the target holds for a single core too.
if command -v taskset > /dev/null; then
    per=$lines run "evaluate $lines lines -> CSV, one core" taskset -c 0 "$stage/tavlin" --evaluate "$work/in.csv" --output "$work/out.csv" --dir "$stage"
fi
# A survey of children 0-71 months with its design (60 clusters in 6 strata): the evaluation with
# and without the summary, on two cores and on one, beside WHO's R package on the same children.
awk -v n="$lines" 'BEGIN {
    srand(54321);
    print "Ident;Jmeno;Sex;Datnar;Datmer;Vyska;Hmot;OHL;OP;OBR;OBK;vaha;klastr;vrstva";
    for (i = 1; i <= n; i++) {
        days = int(rand() * 2190); c = int(rand() * 60);
        h = 50 + 45 * sqrt(days / 1826) + rand() * 6 - 3; w = 3.3 + days * 0.0075 + rand() * 2 - 1;
        printf "%d;Dítě %d;%d;%d;45291;%.1f;%.2f;;;;;%.3f;k%d;v%d\r\n", i, i, 1 + (i % 2), 45291 - days, h, w,
            0.5 + (c % 7) * 0.4, c, c % 6;
    }
}' > "$work/survey.days"
# The dates as d.m.yyyy (day 45291 is 31.12.2023), and the same children as WHO's package reads them.
python3 - "$work/survey.days" "$work/survey.csv" "$work/peer.csv" <<'PY'
import datetime, sys
base = datetime.date(1899, 12, 30)
with open(sys.argv[1], encoding="utf-8") as src, open(sys.argv[2], "w", encoding="cp1250", newline="") as out, \
        open(sys.argv[3], "w") as peer:
    out.write(src.readline())
    peer.write("sex,age_days,weight,lenhei,measure,sw,cluster,strata\n")
    for line in src:
        f = line.rstrip("\r\n").split(";")
        born, measured = (base + datetime.timedelta(days=int(f[k])) for k in (3, 4))
        days = (measured - born).days
        f[3], f[4] = ("%d.%d.%d" % (d.day, d.month, d.year) for d in (born, measured))
        out.write(";".join(f) + "\r\n")
        peer.write("%s,%d,%s,%s,%s,%s,%s,%s\n" % (f[2], days, f[6], f[5], "L" if days < 731 else "H", f[11],
                                                 f[12][1:], f[13][1:]))
PY
per=$lines run "survey $lines lines -> CSV" "$stage/tavlin" --evaluate "$work/survey.csv" --output "$work/out.csv" --dir "$stage"
per=$lines run "survey $lines lines -> CSV, --summary" "$stage/tavlin" --evaluate "$work/survey.csv" --output "$work/out.csv" --dir "$stage" --summary "$work/summary.csv"
if command -v taskset > /dev/null; then
    per=$lines run "survey $lines lines -> CSV, one core" taskset -c 0 "$stage/tavlin" --evaluate "$work/survey.csv" --output "$work/out.csv" --dir "$stage"
    per=$lines run "survey $lines lines -> CSV, --summary, one core" taskset -c 0 "$stage/tavlin" --evaluate "$work/survey.csv" --output "$work/out.csv" --dir "$stage" --summary "$work/summary.csv"
fi
per=$lines run "survey $lines lines, --summary alone" "$stage/tavlin" --evaluate "$work/survey.csv" --dir "$stage" --summary "$work/summary.csv"
if [ -n "${ANTHRO_R_LIB:-}" ] && command -v Rscript > /dev/null; then
    per=$lines RUNS=1 run "WHO's R package, survey design" env R_LIBS="$ANTHRO_R_LIB" Rscript \
        "$(dirname "$0")/../tests/data/anthro-prevalence.R" "$work/peer.csv" "$work/peer-out.csv" design
fi

per=$lines run "evaluate $lines lines -> xlsx" "$stage/tavlin" --evaluate "$work/in.csv" --output "$work/out.xlsx" --dir "$stage"

# Children with 20 measurements each, written in the data files' record layouts.
mkdir -p "$work/db"
cp "$stage/normy.bin" "$stage/normy-who.bin" "$stage/normy-prirustky.bin" "$work/db/"
python3 - "$work/db" "$children" <<'PY'
import random, struct, sys
folder, n = sys.argv[1], int(sys.argv[2])
random.seed(7)
def text(s, cap):
    b = s.encode("cp1250")
    return bytes([len(b)]) + b + bytes(cap - len(b))
with open(folder + "/peda.tvl", "wb") as persons, open(folder + "/meda.tvl", "wb") as measurements:
    for i in range(n):
        pid = struct.pack("<QQ", i, 0x5441564c494e)
        birth = 40000 + random.randrange(3000)
        parents = struct.pack("<HHf", 1980, 180, 80.5) + struct.pack("<HHf", 1982, 165, 60.5)
        p = bytes([0]) + text("Dítě%d" % i, 30) + text("Jméno", 20) + bytes([i % 2]) + struct.pack("<dHf", birth, 500, 3.3)
        persons.write(p + parents + bytes(5 * 59) + struct.pack("<H", 20) + pid)
        for k in range(20):
            age = 0.2 + k * 0.8
            measurements.write(pid + struct.pack("<d6f", birth + int(age * 365.25), 60 + age * 6, 6 + age * 2.5,
                                                 40 + age, 70 + age * 3, 80 + age * 3, 14 + age / 2) + bytes(20))
PY
per= run "export $children children x 20 -> xlsx" "$stage/tavlin" --dir "$work/db" --export "$work/export.xlsx"
