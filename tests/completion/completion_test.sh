#!/usr/bin/env bash
# The bash completion, called as bash calls it: each command line is split into COMP_WORDS the
# way bash splits it (at blanks, and "=" as a word of its own), the cursor at its end, and
# COMPREPLY must hold exactly the expected words. Runs every case twice: with bash-completion's
# framework loaded (when it is installed), and in a bare shell, where the completion splits the
# words itself. With the program given, the field names it lists must be the completion's.
#
#   tests/completion/completion_test.sh <completion file> [<setup program>]
set -uo pipefail

if (($# < 1 || $# > 2)) || [[ ! -f $1 ]]; then
  echo "usage: $0 <completion file> [<setup program>]" >&2
  exit 1
fi
completion=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
program=${2-}

framework=""
if command -v pkg-config >/dev/null; then
  dir=$(pkg-config --variable=completionsdir bash-completion 2>/dev/null)
  [[ -n $dir && -f $dir/../bash_completion ]] && framework=$dir/../bash_completion
fi
[[ -z $framework && -f /usr/share/bash-completion/bash_completion ]] &&
  framework=/usr/share/bash-completion/bash_completion

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# File names to complete after -f and --file.
mkdir "$scratch/files" "$scratch/files/terminals"
touch "$scratch/files/config" "$scratch/files/config.new" "$scratch/files/other"

fields="primary-number secondary-number tertiary-number modem-port modem-speed audio-monitor
call-progress-monitor terminal-id display-transactions inquiry-path response-path"
settable=$(printf '%s= ' $fields)
# Every option --help lists; the first word offers all but those that go with --set alone.
options="-f --file --check --get --lines --print --set -n --dry-run --rewrite --json --wait -h
--help --version"
first="-f --file --wait --check --get --lines --print --set -h --help --version"

# command line (the cursor at its end) | the words COMPREPLY must hold, in any order
cases=(
  "setup |$first"
  "setup -|$first"
  "setup --|--file --wait --check --get --lines --print --set --help --version"
  "setup --ch|--check"
  "setup --check con|config config.new"
  "setup --check -|-f --file --wait"
  "setup --check config -|--wait"
  "setup --print config o|other"
  "setup --rewrite --|--file --wait --set"
  "setup --set --rewrite |$settable"
  "setup --set --json modem-port=2 --|--file --wait --dry-run --print --rewrite"
  "setup --print --|--file --wait --set"
  "setup --print --set |$settable"
  "setup -n |-f --file --wait --set"
  "setup --dry-run --s|--set"
  "setup --set -n |$settable"
  "setup --set modem-port=2 --print |$settable"
  "setup --set modem-port=2 -|-f --file --wait -n --dry-run --print --rewrite --json"
  "setup --set --print --dry-run modem-port=2 --|--file --wait --rewrite --json"
  "setup -f c --set -n modem-port=2 --|--wait --print --rewrite --json"
  "setup -f config --|--wait --check --get --lines --print --set"
  "setup --lines |-f --file --wait"
  "setup --file=config --p|--print"
  "setup -fconfig --|--wait --check --get --lines --print --set"
  "setup --check -f config |--wait"
  "setup --check -f config --wait 5 |"
  "setup -- |"
  "setup --get |$fields line-12 line-13"
  "setup --get m|modem-port modem-speed"
  "setup --get line|line-12 line-13"
  "setup --get modem-port |-f --file --wait"
  "setup --get=term|terminal-id"
  "setup --set |$settable"
  "setup --set m|modem-port= modem-speed="
  "setup --set line|"
  "setup --set modem-port=|1 2"
  "setup --set modem-speed=2|2400"
  "setup --set audio-monitor=|N Y T"
  "setup --set display-transactions=|N Y"
  "setup --set primary-number=|"
  "setup --set modem-port=2 term|terminal-id="
  "setup --set terminal-id=ABC-1 modem-port=2 |$settable"
  "setup --set modem-port=2 --|--file --wait --dry-run --print --rewrite --json"
  "setup -f config --set i|inquiry-path="
  "setup --print x|"
  "setup -f con|config config.new"
  "setup --file con|config config.new"
  "setup --file=con|config config.new"
  "setup --file=|config config.new other terminals"
  "setup --check -f t|terminals"
)

# Prints, one a line: the words bash would give COMP_WORDS for the line, with the cursor at
# its end (an empty last word after a blank).
split_like_bash() {
  local line=$1 word="" i c
  for ((i = 0; i < ${#line}; i++)); do
    c=${line:i:1}
    if [[ $c == " " ]]; then
      [[ -n $word ]] && printf '%s\n' "$word"
      word=""
    elif [[ $c == "=" ]]; then
      [[ -n $word && $word != *= ]] && printf '%s\n' "$word" && word=""
      word+="="
    else
      [[ $word == *= ]] && printf '%s\n' "$word" && word=""
      word+=$c
    fi
  done
  printf '%s\n' "$word"
}

# Runs every case in a fresh bash (with the framework when $1 names it) and prints one line
# per failure.
run_cases() {
  local with=$1
  local script='
    cd "$SCRATCH/files" || exit 1
    [[ -n $FRAMEWORK ]] && { source "$FRAMEWORK" || exit 1; }
    source "$COMPLETION" || exit 1
    complete -p setup | grep -q -- "-F _setup" || { echo "setup is not bound to _setup"; exit 1; }
    while IFS= read -r line && IFS= read -r expected && IFS= read -r words; do
      eval "COMP_WORDS=($words)"
      COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
      COMP_LINE=$line
      COMP_POINT=${#line}
      COMPREPLY=()
      _setup setup "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
      got=$(printf "%s\n" "${COMPREPLY[@]}" | sed "/^\$/d" | sort | tr "\n" " ")
      want=$(printf "%s\n" $expected | sed "/^\$/d" | sort | tr "\n" " ")
      [[ $got == "$want" ]] || printf "%q: got [%s], want [%s]\n" "$line" "$got" "$want"
    done
  '
  local case line expected
  for case in "${cases[@]}"; do
    line=${case%%|*}
    expected=${case#*|}
    printf '%s\n%s\n' "$line" "$(tr '\n' ' ' <<<"$expected")"
    mapfile -t words < <(split_like_bash "$line")
    printf '%q ' "${words[@]}"
    printf '\n'
  done | env -i PATH="$PATH" HOME="$scratch" SCRATCH="$scratch" FRAMEWORK="$with" \
    COMPLETION="$completion" bash --norc --noprofile -c "$script" 2>&1
}

failed=0
# The program's own lists: the field names its refusal of a bad one gives, the options --help
# shows. The completion must offer exactly these.
if [[ -n $program ]]; then
  words() { tr ' \n' '\n\n' | sed '/^$/d' | sort -u | tr '\n' ' '; }
  names=$("$program" --get no-such-field 2>&1 | sed -n 's/.*the names are: //p' | tr -d ',')
  [[ $(words <<<"$names") == "$(words <<<"$fields line-12 line-13")" ]] ||
    { echo "the program's field names: $names"; failed=1; }
  help=$("$program" --help | grep -oE '(^|[][ |])--?[a-z][a-z-]*' | sed 's/^[][ |]//')
  [[ $(words <<<"$help") == "$(words <<<"$options")" ]] ||
    { echo "the options in --help: $(words <<<"$help")"; failed=1; }
  echo "field names and options as the program lists them"
fi
if [[ -n $framework ]]; then
  out=$(run_cases "$framework")
  [[ -z $out ]] || { printf 'with bash-completion:\n%s\n' "$out"; failed=1; }
  echo "with bash-completion's framework: ${#cases[@]} cases"
else
  echo "bash-completion not installed: only the bare shell is tried"
fi
out=$(run_cases "")
[[ -z $out ]] || { printf 'in a bare shell:\n%s\n' "$out"; failed=1; }
echo "in a bare shell: ${#cases[@]} cases"

exit $failed
