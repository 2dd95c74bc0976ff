#!/usr/bin/env bash
# Checks that every C++ source of the tree matches .clang-format: lists the files that differ
# and exits 1 when there is any. clang-format comes from Tools/packages/base.txt.
#
#   bash Tools/check-format.sh          check
#   bash Tools/check-format.sh --fix    rewrite the files that differ
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
format=${CLANG_FORMAT:-clang-format}
if ! command -v "$format" >/dev/null; then
	echo "check-format: $format is missing (it is listed in Tools/packages/base.txt)" >&2
	exit 2
fi

# Our sources: what git knows and what it would add, never the build folders it ignores.
mapfile -t listed < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' | sort -u)
files=()
for file in "${listed[@]}"; do
	[ -f "$file" ] && files+=("$file")
done
# A dry run names each file that formatting would change; batches of files on every core, since
# one process per file took minutes.
report=$(printf '%s\0' "${files[@]}" | xargs -0 -r -P "$(nproc)" -n 32 "$format" --style=file --dry-run 2>&1) || {
	echo "check-format: $format failed:" >&2
	echo "$report" >&2
	exit 2
}
mapfile -t differ < <(sed -nE 's/^(.+):[0-9]+:[0-9]+: (warning|error): code should be clang-formatted.*/\1/p' <<<"$report" | sort -u)

if [ ${#differ[@]} -eq 0 ]; then
	echo "== Format: ${#files[@]} files match .clang-format"
	exit 0
fi
if [ "${1:-}" = "--fix" ]; then
	"$format" -i --style=file "${differ[@]}"
	echo "== Format: rewrote ${#differ[@]} files"
	exit 0
fi
echo "== Format: ${#differ[@]} files differ from .clang-format (bash Tools/check-format.sh --fix rewrites them):"
printf '  %s\n' "${differ[@]}"
exit 1
