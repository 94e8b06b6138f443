#!/usr/bin/env bash
# list/measurements/check of tavlin-db through the real binary, on a tiny database written here.
# Argument: the stage folder holding tavlin-db.
set -u
stage=${1:?usage: tavlin_db.sh STAGE_DIR}
tool="$stage/tavlin-db"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
expect() { # expect WHAT EXPECTED_EXIT EXPECTED_OUTPUT COMMAND...
    local what=$1 code=$2 expected=$3 got rc
    shift 3
    got=$("$@" 2>"$work/stderr"); rc=$?
    [ "$rc" -eq "$code" ] || fail "$what: exit code $rc, expected $code ($(cat "$work/stderr"))"
    [ "$got" = "$expected" ] || fail "$what: got
$got
expected
$expected"
}

# write_db FOLDER WITH_PROBLEMS: persons A (2 measurements), B (empty first name, stored count 0,
# one measurement) and C (A's name in capitals, same birth date); a measurement of nobody and a
# trailing partial measurement record when WITH_PROBLEMS is 1, else person A alone.
write_db() {
    mkdir -p "$1"
    python3 - "$1" "$2" <<'PY'
import struct, sys
folder, problems = sys.argv[1], sys.argv[2] == "1"
def text(s, cap):
    b = s.encode("cp1250")
    return bytes([len(b)]) + b + bytes(cap - len(b))
def person(surname, first, sex, birth, count, pid):
    r = bytes([0]) + text(surname, 30) + text(first, 20) + bytes([sex]) + struct.pack("<dHf", birth, 0, 0)
    r += bytes(16) + bytes(5 * 59) + struct.pack("<H", count) + pid
    assert len(r) == 397
    return r
def measurement(pid, date, slots):
    r = pid + struct.pack("<d6f", date, *slots) + bytes(20)
    assert len(r) == 68
    return r
A, B, C, D = (bytes([k]) * 16 for k in (0xA1, 0xB2, 0xC3, 0xD4))
persons = [person("Nováková", "Šárka", 1, 40179, 2, A)]
# slots: height, weight, head, abdomen, hip, arm
meas = [measurement(A, 40300, (80.5, 10.25, 0, 52, 0, 17.5))]
if problems:
    persons += [person("Dvořák", "", 0, 40600, 0, B), person("NOVÁKOVÁ", "ŠÁRKA", 1, 40179, 0, C)]
    meas += [measurement(B, 40700, (0,) * 6)]
meas += [measurement(A, 40200, (0, 0, 45, 0, 0, 0))]
if problems:
    meas += [measurement(D, 40000, (70, 0, 0, 0, 0, 0))]
open(folder + "/peda.tvl", "wb").write(b"".join(persons))
open(folder + "/meda.tvl", "wb").write(b"".join(meas) + (bytes(10) if problems else b""))
PY
}

A=a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1
B=b2b2b2b2b2b2b2b2b2b2b2b2b2b2b2b2
C=c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3
D=d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4
write_db "$work/bad" 1
write_db "$work/good" 0

expect "list" 0 "0;Nováková Šárka;1.1.2010;1;2;2;$A
1;Dvořák ;26.2.2011;0;0;1;$B
2;NOVÁKOVÁ ŠÁRKA;1.1.2010;1;0;0;$C" "$tool" list "$work/bad"

# Sorted by date, values in the order height, weight, head, arm, abdomen, hip.
expect "measurements" 0 "2;22.1.2010;;;45;;;
0;2.5.2010;80.5;10.25;;17.5;52;" "$tool" measurements "$work/bad" 0
# The stored count 0 is refreshed first, so the measurement is found.
expect "measurements, stale count" 0 "1;6.6.2011;;;;;;" "$tool" measurements "$work/bad" 1

expect "check, problems" 1 "meda.tvl: neúplný záznam na konci (10 bajtů)
osoba 1 (Dvořák ): uložený počet měření 0, v meda.tvl 1
osoby 0 a 2: stejné jméno a datum narození (NOVÁKOVÁ ŠÁRKA, 1.1.2010)
měření 3: PersonId $D nepatří žádné osobě" "$tool" check "$work/bad"
expect "check, consistent" 0 "" "$tool" check "$work/good"

# Nothing may have been written by looking.
[ "$(ls "$work/good")" = "meda.tvl
peda.tvl" ] || fail "files changed: $(ls "$work/good")"

expect "no arguments" 2 "" "$tool"
expect "unknown command" 2 "" "$tool" show "$work/good"
expect "missing folder" 2 "" "$tool" list "$work/none"
expect "bad position" 2 "" "$tool" measurements "$work/good" x
expect "position past the end" 2 "" "$tool" measurements "$work/good" 5
grep -q "peda.tvl" "$work/stderr" || fail "past the end: message does not name the file: $(cat "$work/stderr")"

[ "$failures" -eq 0 ] && echo "tavlin-db: all checks passed"
exit "$failures"
