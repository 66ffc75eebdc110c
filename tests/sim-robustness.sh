#!/usr/bin/env bash
# Feeds tessary-sim many random scripts, well formed and not, and checks that every run ends
# with a status of its own (0, 1 or 2), never a crash or a sanitizer abort.
set -u
source "$(dirname "$0")/lsan-retry.sh"
sim=$(readlink -f "$1")
runs=${2:-150}
RANDOM=20261223
words=(setting board preview host start wait drag hold touch move release dump tap tap tap tap background net jump "" "#")
args=(0 1 2 3 7 8 9 10 -1 -3 0.5 -0.5 2.75 100 -100 1e5 abc 33302211 22033322 44444444 true false 1.5e300
      nan inf 131 999 rewarded_ready platform android 0.0166667 -0 9999999)
# Every button of the scene, pressed in whatever state the game is in.
buttons=(Button_head_pause Button_head_play Button_15 Button_vo_without Button_bgm_without btn_back btn_tips
         Button_play Button_1 Button_3 Button_4 Button_playad Button_close Button_support btn_aniad_1 btn_aniad_3
         nothing_here)
# Scripts may write screenshots: run them in a folder of their own.
workdir=$(mktemp -d)
trap 'rm -rf "$workdir"' EXIT
crashes=0
for ((run = 0; run < runs; run++)); do
    script=$(mktemp)
    echo "start" >"$script"
    ((run % 3 == 0)) && echo "setting tutorialFinished true" >"$script" && echo "start" >>"$script"
    ((run % 5 == 1)) && printf 'setting tutorialFinished true\n%s\nstart\n' "$(for r in 0 1 2 3 4 5 6 7 8 9; do echo "board $r 11000000"; done)" >"$script"
    for ((line = 0; line < 30; line++)); do
        w=${words[RANDOM % ${#words[@]}]}
        n=$((RANDOM % 9))
        l="$w"
        for ((k = 0; k < n; k++)); do l+=" ${args[RANDOM % ${#args[@]}]}"; done
        [[ $w == wait ]] && l="wait 0.$((RANDOM % 10))"
        [[ $w == tap ]] && l="tap ${buttons[RANDOM % ${#buttons[@]}]}"
        [[ $w == background ]] && l="background $((RANDOM % 20))"
        echo "$l" >>"$script"
    done
    (cd "$workdir" && retry_lsan_fault "$sim" --seed "$run" "$script" >/dev/null 2>"$script.err")
    status=$?
    if ((status > 2)); then
        echo "FAIL: exit $status on this script:"
        cat "$script"
        tail -n 20 "$script.err"
        crashes=$((crashes + 1))
    fi
    rm -f "$script" "$script.err"
done

# Every button, in the state that shows it, tapped by a second finger while a block is held,
# the first finger lifted, then the button tapped three times more within a tenth of a
# second; each run must end with a status of its own. A tap on what has left the screen ends
# a script with status 2, which is fine here.
full_board=$(for r in 0 1 2 3 4 5 6 7 8 9; do echo "board $r 11000000"; done)
context() {  # the script lines that bring the buttons of $1 on screen, a finger on the board
    echo "setting tutorialFinished true"
    echo "setting hasOpen true"
    echo "setting item_return 3"
    echo "setting item_tip 3"
    case $1 in
        play) printf 'board 0 22033322\nboard 1 10000010\nboard 2 33300000\nboard 3 10000000\nstart\nwait 1.1\nhold 1 0\nmove 30 0\n' ;;
        paused) printf 'board 0 22033322\nboard 1 10000010\nboard 2 33300000\nboard 3 10000000\nstart\nwait 1.1\nhold 1 0\nmove 30 0\ntap Button_head_pause\nwait 0.0166667\n' ;;
        first_time) printf '%s\nstart\nwait 0.1166667\n' "$full_board" ;;
        countdown) printf 'setting hasShowedRewarded true\n%s\nstart\nwait 0.1166667\n' "$full_board" ;;
        result) printf 'host rewarded_ready 0\n%s\nstart\nwait 6\n' "$full_board" ;;
        rating) printf 'host rewarded_ready 0\nsetting highScoreCount 2\nsetting savedScore 40\nsetting highScore 40\n%s\nstart\nwait 0.5\n' "$full_board" ;;
    esac
    # With the game over the board takes no touch: this finger holds nothing.
    case $1 in first_time | countdown | result | rating) echo "hold 1 0" ;; esac
}
declare -A buttons_of=(
    [play]="Button_head_pause Button_vo_without Button_bgm_without btn_back btn_tips"
    [paused]="Button_head_play Button_15"
    [first_time]="Button_playad Button_close"
    [countdown]="Button_playad Button_close"
    [result]="Button_play Button_1 Button_3 Button_4 btn_aniad_1 btn_aniad_2 btn_aniad_3 btn_aniad_4"
    [rating]="Button_close Button_support"
)
taps=0
for ctx in play paused first_time countdown result rating; do
    for b in ${buttons_of[$ctx]}; do
        script=$(mktemp)
        { context "$ctx"
          printf 'tap %s\nrelease\nwait 0.0166667\ndump\ntap %s\nwait 0.05\ntap %s\nwait 0.0166667\ntap %s\nwait 3\ndump\n' "$b" "$b" "$b" "$b"
        } >"$script"
        (cd "$workdir" && retry_lsan_fault "$sim" --seed 7 "$script" >/dev/null 2>"$script.err")
        status=$?
        taps=$((taps + 1))
        if ((status > 2)); then
            echo "FAIL: exit $status with $b tapped in the $ctx state:"
            cat "$script"
            tail -n 20 "$script.err"
            crashes=$((crashes + 1))
        fi
        rm -f "$script" "$script.err"
    done
done
# A first game ends for good and "Play again" starts a second; that game is stacked to the top
# with rows of one width-2 block, each move pushing the next. During each popup of its end the
# pause panel's restart is tapped: for the next second no card may show (the first game's card
# left the screen with its exit and must never come back).
second_game() {  # $1: hasShowedRewarded, $2: a video ready at the second end, $3: highScoreCount
    echo "setting tutorialFinished true"
    echo "setting hasOpen true"
    echo "setting hasShowedRewarded $1"
    echo "setting highScoreCount $3"
    echo "host rewarded_ready 0"
    echo "$full_board"
    echo "start"
    echo "wait 6"
    echo "tap Button_play"
    for _ in 1 2 3; do printf 'preview 21 21 0 0 0 0 0 0\nwait 0.2\n'; done
    echo "host rewarded_ready $2"
    for _ in 1 2 3 4 5 6 7 8; do printf 'preview 21 21 0 0 0 0 0 0\ndrag 0 0 1\nwait 1\n'; done
    echo "dump state in_view"
    echo "tap Button_head_pause"
    echo "wait 0.0166667"
    echo "tap Button_15"
    for _ in 1 2 3 4 5 6; do printf 'wait 0.1\ndump in_view\n'; done
}
restarts=0
for popup in "first_time false 1 0" "countdown true 1 0" "result true 0 0" "rating true 0 1"; do
    read -r name shown ready count <<<"$popup"
    script=$(mktemp)
    second_game "$shown" "$ready" "$count" >"$script"
    out=$( (cd "$workdir" && retry_lsan_fault "$sim" --seed 11 "$script") 2>"$script.err")
    status=$?
    restarts=$((restarts + 1))
    first=$(head -n 1 <<<"$out")
    want=$(case $name in first_time) echo continue_first_time ;; countdown) echo '"continue"' ;; result) echo '"head"' ;; rating) echo rating ;; esac)
    if ((status != 0)) || [[ $first != *'"state":7'* || $first != *$want* ]]; then
        echo "FAIL: the second game did not reach its $name popup (exit $status): $first"
        tail -n 5 "$script.err"
        crashes=$((crashes + 1))
    elif tail -n +2 <<<"$out" | grep -q '"result"'; then
        echo "FAIL: a restart during the second game's $name popup showed a result card:"
        tail -n +2 <<<"$out"
        crashes=$((crashes + 1))
    fi
    rm -f "$script" "$script.err"
done
echo "robustness: $((runs + taps + restarts - crashes)) passed, $crashes failed"
((crashes == 0))
