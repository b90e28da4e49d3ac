#!/usr/bin/env bash
# Installs what the library, its tests and tools need on a Debian 12 machine, then builds luabind
# against Lua 5.1 into its own prefix. Idempotent: a second run installs nothing.
# Run as root (or with sudo available).
set -euo pipefail

PREFIX="${LUABIND_PREFIX:-/opt/luabind-lua5.1}"
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi

PACKAGES=(
  build-essential cmake pkg-config ca-certificates openssl python3 dpkg-dev
  lua5.1 liblua5.1-0-dev
  sqlite3 libsqlite3-dev
  libcurl4-openssl-dev
  libgcrypt20-dev
  libsoup2.4-dev libglib2.0-dev glib-networking
  libjsoncpp-dev
  libjavascriptcoregtk-4.1-dev
  libboost-dev libboost-system-dev libboost-chrono-dev libboost-thread-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if [ -f "$PREFIX/lib/libluabind.so" ] && [ -f "$PREFIX/include/luabind/luabind.hpp" ]; then
  exit 0
fi

# Source entries are derived from the machine's own binary entries, so no repository host is named here.
SRC_LIST=/etc/apt/sources.list.d/tav-deb-src.sources
if ! apt-get source --print-uris luabind >/dev/null 2>&1; then
  tmp=$(mktemp)
  for f in /etc/apt/sources.list.d/*.sources /etc/apt/sources.list; do
    [ -f "$f" ] || continue
    [ "$f" = "$SRC_LIST" ] && continue
    case "$f" in
      *.sources) sed -n 's/^Types:[[:space:]]*deb[[:space:]]*$/Types: deb-src/; p' "$f" >>"$tmp"; echo >>"$tmp" ;;
      *.list) ;;
    esac
  done
  if grep -q '^Types: deb-src' "$tmp"; then
    $SUDO install -m 0644 "$tmp" "$SRC_LIST"
  fi
  rm -f "$tmp"
  if [ -f /etc/apt/sources.list ] && grep -q '^deb ' /etc/apt/sources.list; then
    sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list | $SUDO tee /etc/apt/sources.list.d/tav-deb-src.list >/dev/null
  fi
  $SUDO apt-get update -q
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
apt-get source -q luabind >/dev/null
src=$(find . -maxdepth 1 -mindepth 1 -type d -name 'luabind*' | head -n 1)
[ -n "$src" ] || { echo "setup: luabind source not found" >&2; exit 1; }

echo "setup: building luabind against Lua 5.1 into $PREFIX"
cmake -S "$src" -B build -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" \
  -DLUABIND_LUA_VERSION=51 -DBUILD_SHARED_LIBS=ON -DLUABIND_DYNAMIC_LINK=ON \
  -DLUABIND_USE_CXX11=ON -DLUABIND_APPEND_VERSION_SUFFIX=OFF -DBUILD_TESTING=OFF \
  -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DCMAKE_INSTALL_LIBDIR=lib >build.log 2>&1 || { cat build.log; exit 1; }
cmake --build build -j"$(nproc)" >>build.log 2>&1 || { tail -50 build.log; exit 1; }
$SUDO cmake --install build >>build.log 2>&1 || { tail -50 build.log; exit 1; }
# Refuse a build that picked up another Lua: its status codes and bytecode differ.
if ldd "$PREFIX/lib/libluabind.so" | grep -q 'liblua5\.[2-9]'; then
  echo "setup: luabind linked against the wrong Lua" >&2; exit 1
fi
echo "setup: luabind installed in $PREFIX"
