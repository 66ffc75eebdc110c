#!/usr/bin/env bash
# The bot's games a minute on one core: whole games, each counted once at its final end,
# with every continue taken (the bot's default) and with none. Prints one JSON line each.
#   bot-rate.sh BUILD_DIR   (BOT_GAMES games a run, default 300; BENCH_CORE, default 0)
set -eu
bot=$1/tessary-bot
games=${BOT_GAMES:-300}
core=${BENCH_CORE:-0}
[[ -x $bot ]] || { echo "bot-rate.sh: no $bot (build it first)" >&2; exit 1; }

rate() {
    local line
    line=$(taskset -c "$core" "$bot" --games "$games" --continues "$1" 2>&1 >/dev/null | grep "games a minute")
    # "tessary-bot: 300 games in 12.3 s (1463 games a minute)"
    sed -n 's/.*(\([0-9.]*\) games a minute).*/\1/p' <<<"$line"
}

with=$(rate 3)
without=$(rate 0)
[[ -n $with && -n $without ]] || { echo "bot-rate.sh: the bot printed no rate" >&2; exit 1; }
printf '{"name":"bot games a minute on one core, every continue taken","value":%s,"unit":"games/min","goal":3000,"better":"higher"}\n' "$with"
printf '{"name":"bot games a minute on one core, no continues","value":%s,"unit":"games/min","goal":null,"better":"higher"}\n' "$without"
