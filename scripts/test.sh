#!/usr/bin/env bash
# Sets up, builds and runs every test: the debug build, the style checks
# (clang-format and clang-tidy on every source), the sanitizer build
# (address and undefined behaviour), the real program under Xvfb, the Debian
# package, and a bounded fuzzing run.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh tests
cmake --workflow --preset dev
scripts/style-check.sh
cmake --workflow --preset asan
scripts/xvfb-check.sh build/dev/src/main/tstwriter
scripts/xvfb-e2e.sh build/dev/src/main/tstwriter
scripts/xvfb-recovery.sh build/dev/src/main/tstwriter
scripts/package-check.sh
scripts/fuzz.sh
scripts/xvfb-atspi.sh build/dev/src/main/tstwriter
scripts/xvfb-icon.sh build/dev/src/main/tstwriter
scripts/xvfb-wm-check.sh build/dev/src/main/tstwriter
scripts/xvfb-recovery-box.sh build/dev/src/main/tstwriter
