# bash completion for tintarium: its options, and .prn files to show or to inspect.
_tintarium() {
    local cur prev words cword
    _init_completion || return

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "--inspect --help --version" -- "$cur"))
        return
    fi
    # One file, shown in the main window or, after --inspect, in the inspector.
    _filedir prn
} && complete -F _tintarium tintarium
