#!/usr/bin/env bash
# Sets up, builds and starts tstwriter.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh program
cmake --workflow --preset release
exec build/release/src/main/tstwriter "$@"
