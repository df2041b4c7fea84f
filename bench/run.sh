#!/usr/bin/env bash
# Builds the benchmark preset and runs the terminal benchmark; arguments go to terminal_bench
# (e.g. --runs 9, --dump DIR for the recorded bytes). Installs what it needs with apt-get when
# missing: the peer (dialog), valgrind for the instruction counts, libvterm for the emulator.
set -euo pipefail
cd "$(dirname "$0")/.."

need=()
for pkg in dialog valgrind libvterm-dev pkg-config; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || need+=("$pkg")
done
if ((${#need[@]})); then
  echo "installing: ${need[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >/dev/null
  apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

cmake --preset bench >/dev/null
cmake --build --preset bench -j"$(nproc)" >/dev/null
exec build-bench/bench/terminal_bench "$@"
