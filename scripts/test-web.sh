#!/usr/bin/env bash
# The web app's tests, from a clean checkout: the npm packages from the lock file, the core
# module (wasm preset), the static site, the Vitest unit tests, and the end-to-end tests in
# Debian's Chromium against the built site (served on 127.0.0.1 by the tests themselves). The
# end-to-end tests compare the pages with build/bin/corvane, which is built first when missing.
# The last line reads "N passed, N failed".
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

broken() {
    echo "test-web: $1" >&2
    echo "0 passed, 1 failed"
    exit 1
}

# The packages come from the lock file (npm ci), unless the tree already holds that lock
# file's install (the parity step makes it just before).
if [[ ! -d web/node_modules || web/package-lock.json -nt web/node_modules/.package-lock.json ]]; then
    (cd web && npm ci --no-audit --no-fund) || broken "npm ci failed"
fi
scripts/build-web.sh --with-tool || broken "the web app or the command-line tool does not build"

cd web
# The TypeScript's lint and format check (Biome, with web/biome.json); a finding fails the run.
lint=0
./node_modules/.bin/biome ci --colors=off . || lint=1

results=test-results/vitest.json
rm -f "$results"
CORVANE_BIN="$root/build/bin/corvane" ./node_modules/.bin/vitest run --reporter=default --reporter=json --outputFile="$results"
status=$?
[[ -f $results ]] || broken "vitest wrote no results"
node -e '
const r = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
const failed = r.numFailedTests + (r.numFailedTestSuites > 0 && r.numFailedTests === 0 ? 1 : 0);
console.log(`${r.numPassedTests} passed, ${failed} failed`);
' "$results"
((lint)) && echo "test-web: Biome found problems (cd web && npx biome ci .)" >&2
((status || lint)) && exit 1
exit 0
