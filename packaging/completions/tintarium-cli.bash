# bash completion for tintarium-cli: commands, their options, and .prn files for FILE.
_tintarium_cli() {
    local cur prev words cword
    _init_completion || return

    local commands="info render separate import testchart help"
    if [[ $cword -eq 1 ]]; then
        COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
        return
    fi

    local command=${words[1]}
    case $prev in
        -o | --output)
            if [[ $command == render ]]; then
                _filedir
            else
                _filedir prn
            fi
            return
            ;;
        --bits)
            COMPREPLY=($(compgen -W "1 2 4 8" -- "$cur"))
            return
            ;;
        --layers)
            COMPREPLY=($(compgen -W "all" -- "$cur"))
            return
            ;;
        --format)
            COMPREPLY=($(compgen -W "png tif tiff pgm ppm bmp jpg" -- "$cur"))
            return
            ;;
        --inks)
            COMPREPLY=($(compgen -W "CMYK KCMY KCYM" -- "$cur"))
            return
            ;;
        --layer | --dpi | --size | --fit | --scale | --page)
            return
            ;;
        --window)
            COMPREPLY=($(compgen -W "1 3 5 11 31 51 101" -- "$cur"))
            return
            ;;
        --inks)
            COMPREPLY=($(compgen -W "CMYK KCMY KCYM" -- "$cur"))
            return
            ;;
        --region | --tac-limit)
            return
            ;;
    esac

    local options
    case $command in
        info) options="--json --region --window --tac-limit --inks" ;;
        render) options="--layer --composite --layers --separated --output -o --format --fit --square-dots --scale --keep-depth --inks" ;;
        import) options="--output -o --bits --dither --dpi --page" ;;
        separate) options="--output -o --bits --dpi --invert --dither" ;;
        testchart) options="--output -o --size --bits --dpi" ;;
        help)
            [[ $cword -eq 2 ]] && COMPREPLY=($(compgen -W "info render separate import testchart" -- "$cur"))
            return
            ;;
        *) return ;;
    esac

    if [[ $cur == -* ]]; then
        # --progress is known to every command.
        COMPREPLY=($(compgen -W "$options --progress --help" -- "$cur"))
    elif [[ $command == separate ]]; then
        # The input of separate is a colour image in any format the codecs read.
        _filedir
    elif [[ $command == import ]]; then
        _filedir '@(tif|tiff)'
    elif [[ $command != testchart ]]; then
        _filedir prn
    fi
} && complete -F _tintarium_cli tintarium-cli
