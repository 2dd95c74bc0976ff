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
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' | sort -u)
differ=()
for file in "${files[@]}"; do
	[ -f "$file" ] || continue
	if ! "$format" --style=file "$file" | cmp -s - "$file"; then
		differ+=("$file")
	fi
done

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
