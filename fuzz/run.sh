#!/usr/bin/env bash
# Runs one fuzz target with its own flags (fuzz/<name>_fuzz.options, a [libfuzzer] section of
# "key = value" lines) on its seeds, everything it writes kept in the build folder, never in the
# checkout: new inputs in <build>/fuzz/run/<name>/corpus, a failing input (crash-*, leak-*,
# timeout-*, oom-*) in .../artifacts, and the logs that -jobs or -workers write (fuzz-N.log) in
# .../ itself. Further arguments go to libFuzzer (-max_total_time=3600, -jobs=4).
#
#   fuzz/run.sh <build folder> <name> [libFuzzer flags...]
set -euo pipefail

if (($# < 2)); then
  echo "usage: $0 <build folder> <name> [libFuzzer flags...]" >&2
  exit 2
fi
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
name=$2
shift 2
target=$build/fuzz/${name}_fuzz
[[ -x $target ]] || { echo "$0: no fuzz target $target (cmake --preset fuzz)" >&2; exit 2; }

flags=()
options=$source_dir/fuzz/${name}_fuzz.options
if [[ -f $options ]]; then
  while IFS='= ' read -r key value; do
    [[ -n $key && $key != \[* && $key != \#* && -n $value ]] && flags+=("-$key=$value")
  done <"$options"
fi

out=$build/fuzz/run/$name
mkdir -p "$out/corpus" "$out/artifacts"
cd "$out"
exec "$target" corpus "$source_dir/fuzz/corpus/$name" -artifact_prefix="$out/artifacts/" \
  "${flags[@]}" "$@"
