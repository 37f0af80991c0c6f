#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds Brask (installing what is missing) and runs it with the arguments given.
set -euo pipefail
cd "$(dirname "$0")"
source tools/ensure-packages.sh
ensure_packages "${BRASK_BUILD_PACKAGES[@]}" "${BRASK_RUN_PACKAGES[@]}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target brask >/dev/null
cd - >/dev/null
exec "$(dirname "$0")/build/app/brask" "$@"
