#!/usr/bin/env bash
# Checks the tracked C and C++ sources against .clang-format without changing them;
# exits non-zero and names the lines when any would change. With --fix, formats
# them in place instead. CLANG_FORMAT names another binary (default clang-format).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
tool="${CLANG_FORMAT:-clang-format}"
mapfile -d '' sources < <(git ls-files -z -- '*.h' '*.hpp' '*.c' '*.cc' '*.cpp')
((${#sources[@]})) || exit 0
if [[ "${1:-}" == "--fix" ]]; then
    printf '%s\0' "${sources[@]}" | xargs -0 -n 64 "$tool" -i
else
    printf '%s\0' "${sources[@]}" | xargs -0 -n 64 "$tool" --dry-run -Werror
fi
