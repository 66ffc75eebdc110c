#!/usr/bin/env python3
"""The real game's final score to the real server: tessary-sim with the network up plays a
new game (from its empty board) to its end, a block slid one cell at a time; the game posts
its score with its replay to a tessary-logserver on 127.0.0.1, which re-plays the code and
must keep exactly that score, and the code the game had.

Usage: game-score.py TESSARY_SIM TESSARY_LOGSERVER"""
import json
import os
import re
import subprocess
import sys
import tempfile
import time


def fail(message, server_err=""):
    print("FAIL: " + message)
    if server_err:
        print("\n".join("  server: " + line for line in server_err.splitlines()))
    sys.exit(1)


def slide(dump):
    """One block with an empty cell beside it: the drag command that moves it there."""
    grid = dump["map"]
    for b in sorted(dump["blocks"], key=lambda b: -b["row"]):
        row, col, width = b["row"], b["col"], b["width"]
        if col < 0:
            continue
        cells = grid[row]
        for side in (1, -1):
            cell = col + width if side > 0 else col - 1
            if 0 <= cell < 8 and cells[cell] == "0":
                return "drag %d %d %d" % (row, col, side)
    return None


def main():
    sim, server = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as work:
        db = os.path.join(work, "scores.sqlite")
        out = open(os.path.join(work, "server.out"), "w+")
        err = open(os.path.join(work, "server.err"), "w+")
        srv = subprocess.Popen([server, "--listen", "127.0.0.1:0", "--db", db], stdout=out, stderr=err)
        try:
            port = None
            for _ in range(100):
                out.seek(0)
                m = re.search(r"listening on http://127\.0\.0\.1:(\d+) ", out.read())
                if m:
                    port = m.group(1)
                    break
                if srv.poll() is not None:
                    break
                time.sleep(0.1)
            if not port:
                err.seek(0)
                fail("the server did not say where it listens", err.read())
            env = dict(os.environ, TESSARY_LOG_SERVER="http://127.0.0.1:" + port, TESSARY_PROBE_URL1="",
                       TESSARY_PROBE_URL2="")
            game = subprocess.Popen([sim, "--seed", "21", "-"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                    text=True, env=env)

            def send(*lines):
                game.stdin.write("".join(line + "\n" for line in lines))
                game.stdin.flush()

            def dump(fields):
                send("dump " + fields)
                line = game.stdout.readline()
                if not line:
                    fail("tessary-sim stopped (exit %s)" % game.wait())
                return json.loads(line)

            # A full stored board with no video to offer: that game ends at once (a resumed
            # board with no move has no replay, so nothing is claimed); "Play again" starts a
            # new game, whose replay starts on its empty board.
            send("net up", "host rewarded_ready 0", "setting tutorialFinished true", "setting hasOpen true",
                 "setting hasShowedRewarded true", "setting roundCount 4")
            send(*["board %d 11000000" % r for r in range(10)])
            send("start", "wait 7", "tap Button_play", "wait 3")
            moves = 0
            sent = []  # every request listed, gathered from each dump (a dump takes its events)

            while True:
                d = dump("state busy moving map blocks http")
                sent += d["http"]
                if d["state"] == 7:
                    break
                move = slide(d) if not d["busy"] and not d["moving"] else None
                if move is None or moves > 2000:
                    if moves > 2000:
                        fail("the game did not end after %d moves" % moves)
                    send("wait 0.5")
                    continue
                send(move, "wait 1.5")
                moves += 1
            send("wait 1")
            end = dump("score replay http")
            sent += end["http"]
            posts = [r for r in sent if r.startswith("POST ")]
            expected = "POST http://127.0.0.1:%s/scores replay=%s&score=%d&name=" % (port, end["replay"], end["score"])
            if posts != [expected]:
                fail("the game sent %s, expected the one claim %s" % (posts, expected))
            # The request leaves on the client's own thread in real time.
            board = ""
            for _ in range(200):
                board = subprocess.run([server, "leaderboard", "--db", db], capture_output=True, text=True).stdout
                if board.strip():
                    break
                time.sleep(0.05)
            game.stdin.close()
            game.wait()
            lines = board.strip().splitlines()
            if len(lines) != 1:
                err.seek(0)
                fail("the leaderboard holds %r, expected the one game" % board, err.read())
            fields = lines[0].split("\t")
            if fields[1] != str(end["score"]) or not fields[-1].endswith(end["replay"]):
                fail("the leaderboard line %r is not score %d with the game's code" % (lines[0], end["score"]))
            print("the game's score %d after %d moves kept by the server, re-played from its code" % (end["score"], moves))
        finally:
            srv.terminate()
            srv.wait()


main()
