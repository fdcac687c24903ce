#!/usr/bin/env bash
# Installs what is missing, builds, and runs the client's main job.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
echo "Nothing to run yet." >&2
