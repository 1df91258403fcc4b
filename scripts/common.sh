# Shared set-up for scripts/run and scripts/test: packages, display, Wine prefix, builds.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD="${TOVALI_BUILD:-$ROOT/build}"
NATIVE_BUILD="${TOVALI_NATIVE_BUILD:-$ROOT/build-native}"
export WINEPREFIX="${WINEPREFIX:-$BUILD/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko installer boxes, and no menu entries on this machine for the
# shortcuts that programs (the installer under test) create in the prefix.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}"

PACKAGES="cmake ninja-build g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools
libz-mingw-w64-dev wine wine64 xvfb xauth x11-utils imagemagick fonts-wqy-microhei clang-14
libclang-rt-14-dev googletest libbenchmark-dev zlib1g-dev xdotool
libstb-dev libmp3lame-dev nsis pulseaudio pulseaudio-utils sox"

say() { printf '%s\n' "$*" >&2; }

missing_packages() {
  for p in $PACKAGES; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q 'install ok installed' || printf '%s ' "$p"
  done
}

ensure_packages() {
  missing=$(missing_packages)
  [ -z "$missing" ] && return 0
  say "Installing: $missing"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends $missing >/dev/null
}

XVFB_PID=""
stop_display() { [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true; }

# Starts a virtual display when there is none, so the programs work headless.
ensure_display() {
  [ -n "${DISPLAY:-}" ] && return 0
  n=99
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 "${TOVALI_SCREEN:-1280x1024x24}" -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":$n"
  i=0
  until xdpyinfo >/dev/null 2>&1; do
    i=$((i + 1)); [ $i -gt 100 ] && { say "Xvfb did not start"; exit 1; }
    sleep 0.1
  done
  HEADLESS=1
}

ensure_prefix() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    say "Creating the Wine prefix in $WINEPREFIX (once, about 20 s)"
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w
  fi
}

# A persistent wineserver, with Wine's services started up front and detached
# from our output, keeps each test start at a fraction of a second.
start_wineserver() {
  wineserver -p
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}
stop_wineserver() { wineserver -k 2>/dev/null || true; }

SOUND_RUNTIME=""
# A virtual sound device for the sound tests: a PulseAudio server with a null sink, in a
# runtime folder of its own that Wine's processes (winepulse) find through XDG_RUNTIME_DIR,
# so it must be started before the wineserver. Where it cannot start, the sound tests skip.
start_sound_server() {
  SOUND_RUNTIME=$(mktemp -d "${TMPDIR:-/tmp}/tovali-sound.XXXXXX")
  # No client may start a server of its own, here or where ours is missing.
  printf 'autospawn = no\n' >"$SOUND_RUNTIME/client.conf"
  export PULSE_CLIENTCONFIG="$SOUND_RUNTIME/client.conf"
  if command -v pulseaudio >/dev/null 2>&1 &&
    XDG_RUNTIME_DIR="$SOUND_RUNTIME" pulseaudio -n --daemonize=yes --exit-idle-time=-1 \
      -L "module-null-sink sink_name=tovali rate=44100" -L module-native-protocol-unix >/dev/null 2>&1 &&
    XDG_RUNTIME_DIR="$SOUND_RUNTIME" pactl set-default-sink tovali >/dev/null 2>&1; then
    export XDG_RUNTIME_DIR="$SOUND_RUNTIME" TOVALI_SOUND_SINK=tovali
    say "== sound: a PulseAudio null sink plays the sound tests' sound"
  else
    say "== sound: no PulseAudio server could start here; the sound tests will be skipped"
  fi
}
stop_sound_server() {
  [ -n "$SOUND_RUNTIME" ] || return 0
  XDG_RUNTIME_DIR="$SOUND_RUNTIME" pulseaudio -k >/dev/null 2>&1 || true
  rm -rf "$SOUND_RUNTIME"
}

configure_windows() {
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" >/dev/null
}

build_windows() {
  configure_windows
  cmake --build "$BUILD" -j "$(nproc)"
}

build_native() {
  CC=clang-14 CXX=clang++-14 cmake -S "$ROOT" -B "$NATIVE_BUILD" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVALI_SANITIZE=ON >/dev/null
  cmake --build "$NATIVE_BUILD" -j "$(nproc)"
}

# The script conformance ratchet: runs the suite next to the checkout and fails when a test
# listed in tests/movie/conformance-passing.txt no longer passes (new passes are only reported).
run_conformance() {
  suite="$ROOT/../shared/conformance/avm1"
  runner="$NATIVE_BUILD/movie/tools/conformance/conformance"
  if [ ! -d "$suite" ]; then
    say "== script conformance: no suite at $suite, skipped"
    return 0
  fi
  [ -x "$runner" ] || { say "== script conformance: $runner was not built"; return 1; }
  say "== script conformance"
  "$runner" --quiet --jobs "$(nproc)" --expect "$ROOT/tests/movie/conformance-passing.txt" "$suite"
}
