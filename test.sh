#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds everything (installing what is missing) and runs every test: the Release build's
# tests and the check of its .deb package, then the core tests and the result-file fuzzer
# under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
source tools/ensure-packages.sh
ensure_packages "${BRASK_BUILD_PACKAGES[@]}" "${BRASK_RUN_PACKAGES[@]}" "${BRASK_TEST_PACKAGES[@]}"
ensure_locales "${BRASK_TEST_LOCALES[@]}"
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
ctest --test-dir build --output-on-failure -j "$jobs"
(cd build && cpack -G DEB)
tests/package/check_package.sh build

CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBRASK_SANITIZE=ON -DBRASK_FUZZ=ON
cmake --build build-asan
ctest --test-dir build-asan --output-on-failure -j "$jobs"
