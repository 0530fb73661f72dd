#!/usr/bin/env bash
# The export check must fail, and say why, when a table and a library disagree.
set -uo pipefail
out=$(bash "$(dirname "$0")/check_exports.sh" "$@" 2>&1)
rc=$?
echo "$out"
fail() { echo "selftest: $*"; exit 1; }
[ $rc -ne 0 ] || fail "the check passed a wrong table"
grep -q "NoSuchExport is MISSING" <<<"$out" || fail "a missing name was not reported"
grep -q "PROBE_DELIVER has WRONG ORDINAL 3 (expected 4)" <<<"$out" || fail "a wrong ordinal was not reported"
grep -q "Ctl3dsubclassctl is MISSING" <<<"$out" || fail "names must compare case-sensitively"
grep -q "SKIPPED nosuchlib.dll (not built)" <<<"$out" || fail "a library not built was not skipped"
echo "selftest: ok"
