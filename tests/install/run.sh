#!/usr/bin/env bash
# Installs the built library into a temporary prefix and builds and runs a small host against it,
# once through find_package(TAV) and once through pkg-config.
set -euo pipefail
build=$1
shift
internal_headers=("$@")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >"$work/install.log"
[ -f "$prefix/lib/libTAV.so" ] || { cat "$work/install.log"; echo "install: no libTAV.so"; exit 1; }
for internal in "${internal_headers[@]}"; do
  if [ -e "$prefix/include/tav/$internal" ]; then echo "install: internal header $internal installed"; exit 1; fi
done

echo "== find_package(TAV)"
cmake -S "$here/consumer" -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$prefix" \
  -DTAV_HEADER_ROOT="$prefix/include/tav" >/dev/null
cmake --build "$work/cmake-build" -j2 >"$work/cmake-build.log" 2>&1 || { cat "$work/cmake-build.log"; exit 1; }
"$work/cmake-build/tav_consumer"

echo "== pkg-config tav"
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
flags=$(pkg-config --cflags --libs tav)
echo "#include \"commons/GoogleSafebrowsingApi/GoogleSafebrowsingAPI.h\"" >"$work/extra.cpp"
c++ -std=c++17 -o "$work/pc_consumer" "$here/consumer/main.cpp" "$work/extra.cpp" $flags
LD_LIBRARY_PATH="$prefix/lib:$(pkg-config --variable=luabind_prefix tav)/lib" "$work/pc_consumer"
