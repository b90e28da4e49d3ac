#!/usr/bin/env bash
# The whole test suite: set-up, build, tests, a short run of every fuzz harness, then the sanitizer
# build and its tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

# House style: the tree is as clang-format (.clang-format) leaves it.
find src platform tests bench fuzz examples -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -print0 |
  xargs -0 clang-format --dry-run --Werror

# Every build treats a compiler warning as an error.
werror=-DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$werror" >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest -j"$jobs" --output-on-failure)

# The libFuzzer harnesses, built with clang and run briefly from a fixed seed, so that every one
# keeps building and running; long runs are made by hand. Each run starts from a copy of the
# harness's seed corpus (the checked-in seeds stay as they are) and uses its dictionary if it has one.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAV_FUZZ=ON "$werror" >/dev/null
cmake --build build-fuzz -j"$jobs"
for harness in build-fuzz/fuzz/*_fuzz; do
  name=$(basename "$harness")
  corpus=$(mktemp -d)
  log="$corpus.log"
  if [ -d "fuzz/corpus/$name" ]; then
    cp -R "fuzz/corpus/$name/." "$corpus/"
  fi
  dict=()
  if [ -f "fuzz/$name.dict" ]; then
    dict=(-dict="fuzz/$name.dict")
  fi
  if LSAN_OPTIONS="suppressions=$PWD/fuzz/glib-quarks.supp" \
      "$harness" -seed=1 -runs=200000 -max_total_time=10 -timeout=30 "${dict[@]}" "$corpus" >"$log" 2>&1; then
    echo "fuzz $name: $(grep -o 'Done [0-9]* runs.*' "$log" | tail -n 1)"
  else
    echo "fuzz $name FAILED:"; tail -n 40 "$log"; exit 1
  fi
  rm -rf "$corpus" "$log"
done

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTAV_SANITIZE=ON -DTAV_BENCH=OFF "$werror" >/dev/null
cmake --build build-asan -j"$jobs"
(cd build-asan && ctest -j"$jobs" --output-on-failure)
