#!/ usr / bin / env bash
#Times `tintarium - cli diff` on a pair of 1 - bit jobs against general -                          \
    purpose image tools counting
#the differing dots of one plate of the same pair : ImageMagick's `compare -metric AE` and a
#libvips difference count(`vips relational... noteq` then `vips avg`), each with its peak
#memory where GNU time is installed.The pair is a test form of 4 x 16000 x 16000 dots and a copy
#of it with a band of plate 0 changed; the image tools read plate 0 of each as written by
# `render -- layer 0` (.pbm), which is the only plate they are given,                              \
                       while `diff` compares all four.
#Debian's ImageMagick policy caps an image at 128 megapixels (16000 x 16000 is 256) and its pixel
#cache at 256 MiB of memory and 1 GiB of disk : beyond them compare fails with its message, shown
#here; SIZE 6000 stays within them.
#
#Usage : bench / diff - peers.sh[SIZE]
#SIZE is the side of the square test form in dots(default 16000).
#TINTARIUM_CLI names the tintarium - cli to time(default                                           \
                                                 : build / release / cli / tintarium - cli, else
#the one on PATH).Each command runs three times; the best time counts.
#The script installs nothing : it names the tools it does not find and times those it finds
#(compare from imagemagick, vips from libvips - tools).
set - euo pipefail

          here = $(cd "$(dirname " $0 ")/.." && pwd) side = ${1 : -16000} cli = $ {
TINTARIUM_CLI:
    -
}
if
    [[-z $cli]];
then if[[-x $here / build / release / cli / tintarium - cli]];
then cli = $here / build / release / cli / tintarium - cli else cli =
               $(command - v tintarium - cli || true) fi fi if[[-z $cli || !-x $cli]];
then echo "diff-peers.sh: no tintarium-cli: build it (cmake --build --preset release) or set "
          "TINTARIUM_CLI" > & 2 exit 1 fi

                                work =
    $(mktemp - d "${TMPDIR:-/tmp}/tintarium-diff-peers.XXXXXX") trap 'rm -rf "$work"' EXIT

        echo "making a 4 x $side x $side 1-bit pair ..."
             "$cli" testchart-- size "${side}x${side}" --bits 1 -
    o "$work/a.prn" cp "$work/a.prn"
      "$work/b.prn"
#A band of plate 0 inked across a tenth of its rows : the slots of layer 0 in rows side / 2 on.
    line_bytes =
        $(((side + 31) / 32 * 4)) for ((row = side / 2; row < side / 2 + side / 10; row += 1));
do
    printf '%*s' "$((line_bytes / 2))" '' | tr ' ' '\377' | dd of = "$work/b.prn" bs = 1 seek =
        $((48 + row * 4 * line_bytes)) conv = notrunc status =
            none done echo "writing plate 0 of each as .pbm ..."
                           "$cli" render "$work/a.prn" --layer 0 -
            o "$work/a0.pbm"
              "$cli" render "$work/b.prn" --layer 0 -
            o "$work/b0.pbm"

            gnu_time = $(command - v / usr / bin / time || true)

#The best of three wall - clock times of a command in milliseconds, and the peak memory of the
#last run in MB where GNU time is there to tell it.
                best() {
    local best="" peak=""
    for _ in 1 2 3;
    do
        local start end ms start = $(date + % s % N) if[[-n $gnu_time]]; then
            "$gnu_time" -f %M -o "$work/peak" "$@" >/dev/null 2>"$work/err" || [[ $? -le 1 ]] || return 1
            peak=$(($(tail -n 1 "$work/peak") / 1024)) # after a line on a non-zero status
        else
            "$@" >/dev/null 2>"$work/err" || [[ $? -le 1 ]] || return 1
        fi
        end=$(date +%s%N)
        ms=$(((end - start) / 1000000))
        if [[ -z $best || $ms -lt $best ]];
    then best = $ms;
    fi done if[[-n $peak]];
    then echo "$best ms, $peak MB";
    else echo "$best ms";
    fi
    }

report(){printf '%-62s %s\n' "$1"
                             "$2"}

                echo report "tintarium-cli diff (all four plates)"
                            "$(best " $cli " diff " $work
                / a.prn " " $work / b.prn ")" if command
            - v compare
        > / dev / null&& compare - version 2 > / dev / null
    | grep - q ImageMagick;
then report "compare -metric AE (plate 0)"
            "$(best compare -metric AE " $work /
            a0.pbm " " $work /
            b0.pbm " null: || echo " failed
    : $(tail - n 1 "$work/err") ")" else echo
      "not found: ImageMagick's compare (Debian package imagemagick)" fi if command
        - v vips
    > / dev / null;
then report "vips relational noteq + avg (plate 0)"
            "$(best bash -c 'vips relational " $1 " " $2 " " $3 " noteq && vips avg " $3 "' vips \
            " $work /
    a0.pbm " " $work / b0.pbm " " $work /
    ne.v " || echo " failed : $(tail - n 1 "$work/err") ")" else echo
                              "not found: vips (Debian package libvips-tools)" fi
