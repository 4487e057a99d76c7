#!/bin/sh
# The browser tests' npm packages (playwright-core, as package-lock.json pins it by version and
# checksum) in DEST/node_modules, outside the source tree. npm's own cache is tried first
# (--offline), the registry only when the cache lacks a package; `npm ci` checks every package
# against the lockfile's integrity and runs no package scripts. Nothing is done when DEST
# already holds this lockfile's packages. No browser is downloaded: the tests use the system's.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
dest=${1:?usage: install.sh DEST}
mkdir -p "$dest"
dest=$(cd "$dest" && pwd)
stamp="$dest/node_modules/.vantorelle-package-lock.json"
if [ -f "$stamp" ] && cmp -s "$here/package-lock.json" "$stamp"; then
    exit 0
fi
command -v npm >/dev/null || { echo "install.sh: npm is missing (scripts/setup installs it)" >&2; exit 1; }
cp "$here/package.json" "$here/package-lock.json" "$dest/"
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
cd "$dest"
flags="--ignore-scripts --no-audit --no-fund --loglevel=error"
# shellcheck disable=SC2086 # the flags are words
if ! npm ci --offline $flags >/dev/null 2>&1; then
    echo "install.sh: npm's cache lacks a package; fetching from the registry" >&2
    npm ci $flags
fi
cp "$here/package-lock.json" "$stamp"
