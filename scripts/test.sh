#!/usr/bin/env bash
# Sets up, builds and runs every test: the debug build, the sanitizer build
# (address and undefined behaviour), and the real program under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
cmake --workflow --preset dev
cmake --workflow --preset asan
scripts/xvfb-check.sh build/dev/src/main/tstwriter
scripts/package-check.sh
