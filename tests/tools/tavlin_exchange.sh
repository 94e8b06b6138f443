#!/usr/bin/env bash
# --evaluate and --export of tavlin through the real binary: outputs, exit codes, and that a
# failed run leaves no file behind. Argument: the stage folder holding tavlin and normy.bin.
set -u
stage=${1:?usage: tavlin_exchange.sh STAGE_DIR}
tavlin="$stage/tavlin"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
# run WHAT EXPECTED_EXIT STDERR_FRAGMENT COMMAND...
run() {
    local what=$1 code=$2 fragment=$3 rc
    shift 3
    "$@" >"$work/stdout" 2>"$work/stderr"; rc=$?
    [ "$rc" -eq "$code" ] || fail "$what: exit code $rc, expected $code ($(cat "$work/stderr"))"
    [ -z "$fragment" ] || grep -qF -- "$fragment" "$work/stderr" || fail "$what: no '$fragment' in: $(cat "$work/stderr")"
}

# A program folder of its own, with the staged references: a run holds its folder's lock, so runs
# in the stage folder itself would refuse each other.
program_dir="$work/program"
mkdir -p "$program_dir" && cp "$stage"/normy*.bin "$stage"/*.tvk "$program_dir/" || { echo "FAIL: no staged references" >&2; exit 1; }

printf 'Ident;Jmeno;Sex;Datnar;Datmer;Vyska;Hmot\r\n1;Nov\xe1k;1;1.2.2015;3.4.2020;110,5;18.2\r\n' >"$work/in.csv"
run "evaluate to CSV" 0 "" env LC_ALL=C.UTF-8 "$tavlin" --evaluate "$work/in.csv" --output "$work/out.csv" --dir "$program_dir"
[ "$(sed -n 2p "$work/out.csv")" = "1;Novák;1;1.2.2015;3.4.2020; 5.17; 62.03;110.5; 47;-0.07; 18.2; 36;-0.36; 14.9; 39;-0.28; 38;-0.31" ] ||
    fail "evaluate to CSV: $(sed -n 2p "$work/out.csv")"
# The increment columns come last; a weight 61 days after birth is scored against "0-2 mo".
printf '2;Nov\xe1k;1;1.2.2015;1.2.2015;50;3,3\r\n2;Nov\xe1k;1;1.2.2015;3.4.2015;58;5,2\r\n' >>"$work/in.csv"
run "evaluate with --velocity" 0 "" env LC_ALL=C.UTF-8 "$tavlin" --evaluate "$work/in.csv" --output "$work/vel.csv" --dir "$program_dir" --velocity
[ "$(head -1 "$work/vel.csv" | cut -d';' -f19-)" = "PrirHm;PrirHmDny;PrirHmInt;PrirHmP;PrirHmZ;PrirDe;PrirDeDny;PrirDeInt;PrirDeP;PrirDeZ;PrirOh;PrirOhDny;PrirOhInt;PrirOhP;PrirOhZ" ] ||
    fail "evaluate with --velocity: $(head -1 "$work/vel.csv")"
[ "$(sed -n 4p "$work/vel.csv" | cut -d';' -f19-23)" = "1900;61;2m; 26;-0.65" ] || fail "evaluate with --velocity: $(sed -n 4p "$work/vel.csv")"
[ "$(sed -n 2p "$work/vel.csv" | cut -d';' -f19-23)" = ";;;-99;-99" ] || fail "evaluate with --velocity: $(sed -n 2p "$work/vel.csv")"
run "evaluate to a workbook" 0 "" "$tavlin" --evaluate "$work/in.csv" --output "$work/out.xlsx" --dir "$program_dir"
[ "$(head -c 2 "$work/out.xlsx")" = "PK" ] || fail "evaluate to a workbook: not a zip file"

printf 'h\r\n1;a;1;1.1.2010;1.1.2015\r\n2;b;1;1.1.2015;1.1.2010\r\n' >"$work/age.csv"
printf 'h\r\n1;a;1;1.1.2010;1.1.2015\0\r\n' >"$work/binary.csv"
printf 'h\r\n' >"$work/header.csv"
run "measurement before birth" 1 "Špatný věk v řádce 3" "$tavlin" --evaluate "$work/age.csv" --output "$work/e1.csv" --dir "$program_dir"
run "binary file" 1 "není textový soubor" "$tavlin" --evaluate "$work/binary.csv" --output "$work/e2.xlsx" --dir "$program_dir"
run "missing file" 1 "neexistuje" "$tavlin" --evaluate "$work/none.csv" --output "$work/e3.csv" --dir "$program_dir"
run "unwritable target" 1 "nelze vytvořit" "$tavlin" --evaluate "$work/in.csv" --output "$work/no/e4.xlsx" --dir "$program_dir"
run "wrong extension" 1 ".xlsx nebo .csv" "$tavlin" --evaluate "$work/in.csv" --output "$work/e5.txt" --dir "$program_dir"
run "no norms" 1 "normy.bin" "$tavlin" --evaluate "$work/in.csv" --output "$work/e6.csv" --dir "$work"
run "header only" 0 "nemá žádné datové řádky" "$tavlin" --evaluate "$work/header.csv" --output "$work/e7.csv" --dir "$program_dir"
for f in e1.csv e2.xlsx e3.csv e5.txt e6.csv e7.csv; do [ -e "$work/$f" ] && fail "$f was written"; done

# A database of one boy with one measurement, written record by record.
mkdir -p "$work/db"
cp "$stage/normy.bin" "$work/db/"
python3 "$(dirname "$0")/../support/child_files.py" "$work/db" 1 43924,110.5,18.2,51,52,58,17
run "export" 0 "" "$tavlin" --dir "$work/db" --export "$work/export.xlsx"
[ "$(head -c 2 "$work/export.xlsx")" = "PK" ] || fail "export: not a zip file"
run "export of girls from a database of boys" 0 "Exportovaná množina dat je prázdná!" \
    "$tavlin" --dir "$work/db" --export "$work/girls.xlsx" --sex girls
run "bad sex" 1 "boys, girls nebo both" "$tavlin" --dir "$work/db" --export "$work/x.xlsx" --sex all
run "export as CSV" 1 "příponu .xlsx" "$tavlin" --dir "$work/db" --export "$work/x.csv"
for f in girls.xlsx x.xlsx x.csv; do [ -e "$work/$f" ] && fail "$f was written"; done
ls -A "$work/db" | grep -q '^\.' && fail "temporary files left in the database folder: $(ls -A "$work/db")"

[ "$failures" -eq 0 ] && echo "all passed"
exit "$failures"
