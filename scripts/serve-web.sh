#!/usr/bin/env bash
# Builds the web app and serves web/dist on 127.0.0.1 (PORT, default 8080; a free port when
# that one is taken). The URL is printed; Ctrl+C stops the server.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build-web.sh"
exec node "$root/web/scripts/serve.mjs" "${PORT:-8080}"
