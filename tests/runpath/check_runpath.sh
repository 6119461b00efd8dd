#!/usr/bin/env bash
# Every binary that is built or installed searches its libraries only in $ORIGIN-based folders
# and absolute paths: an empty entry or a relative path in RUNPATH or RPATH makes the loader look
# in the current directory, where anyone may have put a library of that name.
# Usage: check_runpath.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

checked=0
bad=0
while IFS= read -r -d '' file; do
    readelf -h "$file" >/dev/null 2>&1 || continue
    checked=$((checked + 1))
    paths=$(readelf -d "$file" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]/\2/p')
    [ -z "$paths" ] && continue
    # Split at ':' keeping empty entries: a leading, trailing or doubled ':' is one.
    IFS=: read -r -a entries <<<"$paths:"
    if [[ "$paths" == *: || "$paths" == :* || "$paths" == *::* ]]; then
        echo "empty entry in the search path of $file: [$paths]"
        bad=$((bad + 1))
        continue
    fi
    for entry in "${entries[@]}"; do
        [ -z "$entry" ] && continue
        case "$entry" in
            '$ORIGIN' | '$ORIGIN/'* | /*) ;;
            *)
                echo "relative entry '$entry' in the search path of $file: [$paths]"
                bad=$((bad + 1))
                ;;
        esac
    done
done < <(find "$prefix" "$build/bin" -type f -print0)

echo "binaries checked: $checked, with a search path that can reach the current directory: $bad"
[ "$checked" -gt 0 ] && [ "$bad" -eq 0 ]
