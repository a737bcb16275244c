#!/bin/sh
# Runs grammar_test.mjs with vscode-textmate and vscode-oniguruma, which it
# installs with npm into MODULES (a folder of the build) when they are not
# there. Exits 77 (a skip) only when node or npm is missing or npm cannot
# reach its registry.
#   run_grammar_test.sh SOURCE_DIR MODULES [TALEON]
set -u
source_dir=$1
modules=$2
taleon=${3:-}
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
    echo "skipped: node and npm are not installed (the grammar test needs them)"
    exit 77
fi
if [ ! -f "$modules/node_modules/vscode-textmate/package.json" ] || [ ! -f "$modules/node_modules/vscode-oniguruma/package.json" ]; then
    mkdir -p "$modules"
    if ! log=$(cd "$modules" && npm install --no-audit --no-fund --no-save --prefix . vscode-textmate@9 vscode-oniguruma@2 2>&1); then
        if printf '%s' "$log" | grep -Eq 'ENOTFOUND|EAI_AGAIN|ECONNREFUSED|ETIMEDOUT|ENETUNREACH|network'; then
            echo "skipped: npm cannot reach its registry to install vscode-textmate and vscode-oniguruma:"
            printf '%s\n' "$log" | tail -n 3
            exit 77
        fi
        printf '%s\n' "$log"
        exit 1
    fi
fi
extra=
if [ -n "$taleon" ]; then
    # The script `taleon new` writes is an example too.
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    "$taleon" new "$tmp/game" >/dev/null || exit 1
    extra="$tmp/game/story/story.tale"
    # And what `taleon check` says of a broken copy, for the problem matcher.
    mkdir -p "$tmp/broken" && cp -r "$tmp/game/." "$tmp/broken/"
    printf '  ely: Who is this?\n' >> "$tmp/broken/story/story.tale"
    "$taleon" check "$tmp/broken" > "$tmp/check.txt" 2>&1
    CHECK_OUTPUT="$tmp/check.txt"
    export CHECK_OUTPUT
fi
node "$source_dir/tests/editors/grammar_test.mjs" "$modules" "$source_dir" $extra
