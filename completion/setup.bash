# bash completion for setup                                 -*- shell-script -*-
#
# Completes the options, the field names after --get, NAME= after --set (and the values of the
# fields that take only a few), --dry-run, --rewrite, --json and --print with --set, 0 and 60
# after --wait, and file names after -f/--file and as the operands of --check and --print. Uses
# bash-completion's word
# splitting where it is loaded, so quoting and "--file=FILE" work as in other commands; without
# it the words are taken from COMP_WORDS as bash split them.

# The names every mode takes, in file order; line-12 and line-13 can be read, never set.
_setup_fields_settable=(primary-number secondary-number tertiary-number modem-port modem-speed
  audio-monitor call-progress-monitor terminal-id display-transactions inquiry-path response-path)
_setup_fields=("${_setup_fields_settable[@]}" line-12 line-13)

# Joins the pieces bash split at "=" (it is in COMP_WORDBREAKS) back into the words as typed,
# so "--set modem-port=2" is two words. Sets the caller's cur, prev, words and cword.
_setup_words()
{
    local line=${COMP_LINE-} i token joined
    words=()
    cword=0
    for ((i = 0; i < ${#COMP_WORDS[@]}; i++)); do
        token=${COMP_WORDS[i]}
        # Nothing but the token itself between it and the previous one: no blank typed there.
        joined=false
        if ((i > 0)) && [[ $token == =* || ${words[${#words[@]} - 1]} == *= ]]; then
            [[ -z ${COMP_LINE+set} || $line != [[:blank:]]* ]] && joined=true
        fi
        line=${line#"${line%%[![:blank:]]*}"}
        line=${line#"$token"}
        if [[ $joined == true ]]; then
            words[${#words[@]} - 1]+=$token
        else
            words+=("$token")
        fi
        ((i == COMP_CWORD)) && cword=$((${#words[@]} - 1))
    done
    cur=${words[cword]-}
    prev=${words[cword - 1]-}
}

_setup_files()
{
    if declare -F _filedir >/dev/null; then
        _filedir
    else
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    fi
}

# Replies given as whole words ("modem-port=2"); readline replaces only what follows the last
# "=" when "=" breaks words, so that part is what it must get.
_setup_reply()
{
    local typed=$1 i
    shift
    mapfile -t COMPREPLY < <(compgen -W "$*" -- "$typed")
    if [[ $COMP_WORDBREAKS == *=* && $typed == *=* ]]; then
        for i in "${!COMPREPLY[@]}"; do
            COMPREPLY[i]=${COMPREPLY[i]#"${typed%=*}="}
        done
    fi
}

_setup()
{
    local cur prev words cword
    if declare -F _init_completion >/dev/null; then
        _init_completion -n = || return
    else
        _setup_words
    fi

    # What the words before this one chose: a mode, a file, the end of the options. --print
    # and --dry-run also go with --set, which is then the mode.
    local i mode="" file=false wait=false dry=false print=false rewrite=false json=false
    local operand=false
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            --) return ;;
            -f | --file) file=true i=$((i + 1)) ;;
            --file=* | -f?*) file=true ;;
            --wait) wait=true i=$((i + 1)) ;;
            --wait=*) wait=true ;;
            -n | --dry-run) dry=true ;;
            --rewrite) rewrite=true ;;
            --json) json=true ;;
            --print) print=true && [[ -z $mode ]] && mode=--print ;;
            --check | --get | --lines | --set | -h | --help | --version) mode=${words[i]} ;;
            -*) ;;
            *) operand=true ;;
        esac
    done
    local joins=false # a row given that needs --set
    $dry || $rewrite || $json && joins=true

    case $prev in
        -f | --file)
            _setup_files
            return
            ;;
        --wait)
            _setup_reply "$cur" "0 60"
            return
            ;;
        --get)
            _setup_reply "$cur" "${_setup_fields[*]}"
            return
            ;;
    esac
    case $cur in
        --file=*)
            cur=${cur#--file=}
            _setup_files
            return
            ;;
        --get=*)
            _setup_reply "$cur" "$(printf -- '--get=%s ' "${_setup_fields[@]}")"
            return
            ;;
    esac

    # --set takes NAME=VALUE words until the next option.
    if [[ $mode == --set && $cur != -* && ($prev == --set || $prev == *=* || $prev == -n ||
        $prev == --dry-run || $prev == --print || $prev == --rewrite || $prev == --json) ]]; then
        if [[ $cur == *=* ]]; then
            local values
            case ${cur%%=*} in
                modem-port) values=(1 2) ;;
                modem-speed) values=(300 1200 2400) ;;
                audio-monitor) values=(N Y T) ;;
                call-progress-monitor | display-transactions) values=(N Y) ;;
                *) return ;;
            esac
            _setup_reply "$cur" "${values[*]/#/${cur%%=*}=}"
        else
            compopt -o nospace 2>/dev/null
            _setup_reply "$cur" "$(printf '%s= ' "${_setup_fields_settable[@]}")"
        fi
        return
    fi
    # --check and --print take files as operands, where -f names none.
    if [[ ($mode == --check || $mode == --print) && $cur != -* ]] && ! $file && ! $joins; then
        _setup_files
        return
    fi
    [[ -z $cur || $cur == -* ]] || return

    # The modes exclude each other; -f and --wait go with each of them (and with the form), -f
    # not with the file operands of --check and --print; --dry-run, --rewrite, --json and
    # --print go with --set.
    local options=()
    local takesFile=true
    $file && takesFile=false
    [[ $mode == --check || $mode == --print ]] && $operand && takesFile=false
    $takesFile && options+=(-f --file)
    $wait || [[ $mode == -h || $mode == --help || $mode == --version ]] || options+=(--wait)
    if [[ -z $mode ]] && $joins; then
        options+=(--set)
    elif [[ -z $mode ]]; then
        options+=(--check --get --lines --print --set)
        ((cword == 1)) && options+=(-h --help --version)
    elif [[ $mode == --set ]]; then
        $dry || options+=(-n --dry-run)
        $print || options+=(--print)
        $rewrite || options+=(--rewrite)
        $json || options+=(--json)
    elif [[ $mode == --print ]]; then
        $operand || options+=(--set)
    fi
    _setup_reply "$cur" "${options[*]}"
} &&
    complete -F _setup setup

# ex: filetype=sh
