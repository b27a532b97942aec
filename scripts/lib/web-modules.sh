# shellcheck shell=bash disable=SC2154  # script is the caller's, as for steps.sh
# Sourced by scripts/test-web and bench/run-web, which drive Debian's Chromium from Node with
# the modules of tests/web's lock file. Needs `script` and `fail` (scripts/lib/steps.sh), and
# the work tree as the current folder.

# web_modules: installs those modules with npm ci into $PULLEY_WEB_DEPS_CACHE/node (default
# build-web/deps/node), once per lock file, and sets `modules` to the folder that holds their
# node_modules/.
web_modules() {
    local deps lock_key staging
    deps="$(realpath -m "${PULLEY_WEB_DEPS_CACHE:-build-web/deps}")"
    lock_key="$(cat tests/web/package.json tests/web/package-lock.json | sha256sum | cut -c1-16)"
    modules="$deps/node/$lock_key"
    [[ -d $modules/node_modules ]] && return 0
    echo "$script: installing the Node modules of tests/web into $modules"
    mkdir -p "$deps/node"
    staging="$(mktemp -d "$deps/node/staging.XXXXXX")"
    cp tests/web/package.json tests/web/package-lock.json "$staging/"
    # No install scripts: nothing in the lock file needs one, and none may fetch a browser.
    (cd "$staging" && npm ci --ignore-scripts --no-audit --no-fund --cache "$deps/npm-cache") \
        >"$staging.log" 2>&1 || { tail -n 30 "$staging.log" >&2; rm -rf "$staging"; fail "npm ci"; }
    rm -f "$staging.log"
    # A concurrent run may have finished first; either copy is the same.
    mv -T "$staging" "$modules" 2>/dev/null || rm -rf "$staging"
}
