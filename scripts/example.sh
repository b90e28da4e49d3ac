#!/usr/bin/env bash
# Builds the library and runs the example host; arguments go to the host.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >&2
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target tav-example >&2
exec build/examples/tav-example "$@"
