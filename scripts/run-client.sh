#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job (for now the
# download engine's demo: a local download through aria2).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
exec build/bin/engine-demo
