#!/usr/bin/env bash
# check_exports.sh OBJDUMP LIBDIR TABLEDIR
# Compares the export table of every library named by a table in TABLEDIR
# (one file per library: <library file name>.exports) with that table. A
# table line is "ORDINAL NAME" (the name must be exported at that ordinal) or
# "- NAME" (exported, any ordinal); blank lines and lines starting with # are
# skipped. Names compare exactly (GetProcAddress is case-sensitive). A
# library that is not built is reported as skipped. Exit status 1 when any
# built library lacks a name or has it at another ordinal.
set -uo pipefail

objdump=$1 libdir=$2 tabledir=$3
failures=0 checked=0 skipped=0

# "ORDINAL NAME" per exported name, from objdump's name table.
exports_of() {
  "$objdump" -p "$1" | awk '
    /^Export Address Table -- Ordinal Base/ { base = $NF }
    /^\[Ordinal\/Name Pointer\] Table/ { inside = 1; next }
    inside && /^[ \t]*$/ { inside = 0 }
    inside && /\[ *[0-9]+\]/ {
      line = $0
      if (match(line, /\+base\[ *[0-9]+\]/)) {          # binutils that print the biased ordinal
        ord = substr(line, RSTART, RLENGTH); gsub(/[^0-9]/, "", ord)
      } else {
        match(line, /\[ *[0-9]+\]/)
        ord = substr(line, RSTART, RLENGTH); gsub(/[^0-9]/, "", ord); ord += base
      }
      print ord + 0, $NF
    }'
}

shopt -s nullglob
tables=("$tabledir"/*.exports)
if [ ${#tables[@]} -eq 0 ]; then
  echo "no export tables in $tabledir"
  exit 1
fi

for table in "${tables[@]}"; do
  lib=$(basename "$table" .exports)
  if [ ! -e "$libdir/$lib" ]; then
    echo "SKIPPED $lib (not built)"
    skipped=$((skipped + 1))
    continue
  fi
  actual=$(exports_of "$libdir/$lib")
  if [ -z "$actual" ]; then
    echo "FAILED  $lib: no export table"
    failures=$((failures + 1))
    continue
  fi
  bad=0 count=0
  while read -r ordinal name rest; do
    case "$ordinal" in ''|'#'*) continue ;; esac
    count=$((count + 1))
    found=$(awk -v n="$name" '$2 == n { print $1 }' <<<"$actual")
    if [ -z "$found" ]; then
      echo "FAILED  $lib: $name is MISSING"
      bad=$((bad + 1))
    elif [ "$ordinal" != "-" ] && ! grep -qx "$ordinal" <<<"$found"; then
      echo "FAILED  $lib: $name has WRONG ORDINAL $(echo $found) (expected $ordinal)"
      bad=$((bad + 1))
    fi
  done <"$table"
  if [ $bad -eq 0 ]; then
    echo "ok      $lib ($count names)"
  fi
  failures=$((failures + bad))
  checked=$((checked + 1))
done

echo "export tables: $checked checked, $skipped skipped, $failures failures"
[ $failures -eq 0 ]
