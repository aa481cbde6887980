# bash completion for the romkit tools: each tool's long options, the values
# of --lanes= and --overlap=, file names everywhere else.  One file serves
# all six; it is installed under each tool's name, as bash-completion loads
# a command's completion by its name.

_romkit_long_options()
{
    case $1 in
    recflat) echo --fill= --size= --start= --overlap= --crc32= ;;
    imgcast) echo --record-size= --srec --entry= ;;
    lanefork | laneknit) echo --lanes= ;;
    hushrm) echo --dry-run ;;
    recmerge) echo --output= --srec --record-size= --entry= --overlap= --crop= \
        --exclude= --offset= --crc32= --fill= --map ;;
    esac
}

_romkit_files()
{
    # Outside a completion (a test calling the function) compopt refuses.
    compopt -o filenames 2>/dev/null
    local IFS=$'\n'
    COMPREPLY+=($(compgen -f -- "$1"))
}

_romkit()
{
    local tool=${COMP_WORDS[0]##*/}
    local cur=${COMP_WORDS[COMP_CWORD]}
    local i option= value= prefix=
    COMPREPLY=()

    # After "--" every argument is a file name, as the tools take it.
    for ((i = 1; i < COMP_CWORD; i++)); do
        if [[ ${COMP_WORDS[i]} == -- ]]; then
            _romkit_files "$cur"
            return 0
        fi
    done

    # An "=" in COMP_WORDBREAKS (bash's default) makes "--lanes=4" three
    # words: "--lanes", "=", "4"; without it, one.
    if [[ $cur == = && $COMP_CWORD -ge 2 ]]; then
        option=${COMP_WORDS[COMP_CWORD - 1]}
    elif [[ ${COMP_WORDS[COMP_CWORD - 1]} == = && $COMP_CWORD -ge 3 ]]; then
        option=${COMP_WORDS[COMP_CWORD - 2]}
        value=$cur
    elif [[ $cur == --*=* ]]; then
        option=${cur%%=*}
        value=${cur#*=}
        prefix=$option=
    fi
    if [[ -n $option ]]; then
        case $tool:$option in
        lanefork:--lanes | laneknit:--lanes)
            COMPREPLY=($(compgen -P "$prefix" -W "2 3 4 5 6 7 8" -- "$value")) ;;
        recflat:--overlap | recmerge:--overlap)
            COMPREPLY=($(compgen -P "$prefix" -W "error last" -- "$value")) ;;
        recmerge:--output)
            if [[ -n $prefix ]]; then
                COMPREPLY=($(compgen -P "$prefix" -f -- "$value"))
            else
                _romkit_files "$value"
            fi ;;
        esac
        return 0
    fi

    if [[ $cur == --* ]]; then
        local options
        options=$(_romkit_long_options "$tool")
        if [[ $COMP_CWORD -eq 1 ]]; then
            options+=" --help --version"
        fi
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        # An option that takes a value goes on with it, not with a blank.
        [[ ${COMPREPLY[*]} == *= ]] && compopt -o nospace 2>/dev/null
        return 0
    fi
    _romkit_files "$cur"
}

complete -F _romkit recflat imgcast lanefork laneknit hushrm recmerge
