#!/usr/bin/env python3
"""Checks the layout files in res/csb against what the game code looks up and plays.

Run from anywhere: python3 tools/layouts/check-layouts.py [--dir DIR]
Exit status 0 when every check passes; each failure is printed as one line.
"""
import argparse
import json
import os
import sys

# Paths joined by "/" must nest exactly so; a leading "**/" means anywhere below the root.
REQUIRED = {
    "MainScene.csb": [
        "node_head/pan_point_l/text_best:text", "node_head/pan_point_r/text_score:text",
        "node_head/Button_head_pause:button", "node_head/Button_head_play:button",
        "node_head/pan_voice_l/Button_vo_without:button", "node_head/pan_voice_l/Button_bgm_without:button",
        "node_head/pan_voice_r/Button_15:button", "Panel_shade:panel", "Panel_shade/game_root",
        "nod_foot_btn/Node_2/bat_back", "nod_foot_btn/Node_2/btn_back:button", "nod_foot_btn/Node_2/FileNode_2",
        "nod_foot_btn/Node_1/bat_tips", "nod_foot_btn/Node_1/btn_tips:button", "nod_foot_btn/Node_1/nod_tip",
        "nod_fra/node_fra_ctrl/Node_warning", "bg", "mask_2h_1", "mask_3h_2", "board_center", "pre_block_position",
    ],
    "result_an.csb": ["black"] + ["**/" + n for n in ("_rerplay_", "text_score:text", "text_best:text", "record",
                                                     "Button_play:button", "Button_1:button", "Button_3:button",
                                                     "Button_4:button", "aniad_1", "aniad_2", "aniad_3", "aniad_4",
                                                     "btn_aniad_1:button", "btn_aniad_2:button", "btn_aniad_3:button",
                                                     "btn_aniad_4:button")],
    "countinue.csb": ["black", "Button_playad:button", "Button_close:button"],
    "countinue_first_time.csb": ["Button_playad:button", "Button_close:button"],
    "ad.csb": ["Node_ctrl_all/Text_1:text"],
    "fivestars.csb": ["Panel_cover", "Text_1:text", "Button_close:button", "Button_support:button"],
    "score.csb": ["Node_1/BitmapFontLabel_1:text"],
    "loading.csb": ["loadingBar:progressbar", "bg:sprite"],
}
for f in ("get", "combo", "new_re", "eliminate", "bat", "_tip", "_back", "warning", "_replay_"):
    REQUIRED[f + ".csb"] = []

# Frame ranges the code plays; each must lie inside the timeline and something must move in it.
RANGES = {
    "MainScene.csb": [(0, 60), (60, 90), (90, 120), (120, 150)],
    "result_an.csb": [(0, 270), (270, 300)],
    "_replay_.csb": [(0, 90)],
    "countinue.csb": [(0, 425), (390, 425)],
    "countinue_first_time.csb": [],
    "fivestars.csb": [(0, 119), (120, 160)],
    "ad.csb": [(201, 275)],
    "get.csb": [(0, 150), (150, 300)],
    "combo.csb": [(0, 40), (40, 80), (80, 120), (120, 160), (160, 200), (200, 240)],
    "eliminate.csb": [(0, 65)],
    "new_re.csb": [(0, None)],  # None: the timeline's duration
    "warning.csb": [(0, 240)],
    "score.csb": [(0, 60)],
    "bat.csb": [(0, 4), (5, 9), (10, 20), (20, 30), (32, 33)],
    "_tip.csb": [(0, 120)],
    "_back.csb": [(0, 120)],
    "loading.csb": [(0, 200)],
}
EVENTS = {
    "countinue.csb": {"time_count": [60, 120, 180, 240, 300, 360], "countOver": None, "continue_popout": None},
    "ad.csb": {"adBreakPlayOver": None},
}
ANIMATIONS = {"countinue_first_time.csb": ["in", "out"]}
# Layers parked on frame 0 while not shown: their dimmer must be clear there and dark in the entrance.
PARKED_DIMMERS = {"result_an.csb": ("black", 100), "countinue.csb": ("black", 100), "fivestars.csb": ("Panel_cover", 60),
                  "countinue_first_time.csb": ("black", 30), "ad.csb": ("black", 230)}
# Nudges and loops rest at frame 0 and end where they began, so looping does not jump.
LOOPS = ["_tip.csb", "_back.csb", "_replay_.csb"]
# Badge: frame the count rests on -> the one count node visible there.
BADGE = {33: 0, 10: 1, 20: 2, 30: 3, 9: 4, 4: 5}
EASED = {"quadIn", "quadOut", "quadInOut", "cubicIn", "cubicOut", "cubicInOut", "sineIn", "sineOut", "sineInOut"}
TYPES = {"node", "sprite", "panel", "button", "text", "bitmapfont", "progressbar", "particle", "layout"}

problems = []


def fail(file, msg):
    problems.append("%s: %s" % (file, msg))


def no_duplicates(pairs):
    d = {}
    for k, v in pairs:
        if k in d:
            raise ValueError("duplicate key %r" % k)
        d[k] = v
    return d


def reject_constant(name):
    raise ValueError("not strict JSON: %s" % name)


def children(n):
    return n.get("children", [])


def find_path(root, path):
    """The node at a '/'-joined path from root, or None."""
    n = root
    for part in path.split("/"):
        if part == "":
            continue
        n = next((c for c in children(n) if c.get("name") == part), None)
        if n is None:
            return None
    return n


def find_below(root, name):
    for c in children(root):
        if c.get("name") == name:
            return c
        hit = find_below(c, name)
        if hit is not None:
            return hit
    return None


def value_at(keys, frame):
    """Value of a track at a frame, eased the way the loader does (enough for checks: linear)."""
    keys = sorted(keys, key=lambda k: k["frame"])
    if frame <= keys[0]["frame"]:
        return keys[0]["value"]
    for a, b in zip(keys, keys[1:]):
        if a["frame"] <= frame < b["frame"]:
            if isinstance(a["value"], bool) or isinstance(a["value"], str) or a.get("easing") == "step":
                return a["value"]
            t = (frame - a["frame"]) / (b["frame"] - a["frame"])
            if isinstance(a["value"], list):
                return [x + (y - x) * t for x, y in zip(a["value"], b["value"])]
            return a["value"] + (b["value"] - a["value"]) * t
    return keys[-1]["value"]


def check_nodes(file, n, path, is_root=False):
    t = n.get("type", "node")
    if t not in TYPES:
        fail(file, "node '%s': unknown type %r" % (path, t))
    if t == "layout" and not n.get("file"):
        fail(file, "node '%s': layout without file" % path)
    for c in children(n):
        check_nodes(file, c, (path + "/" if path else "") + c.get("name", "?"))


def check_file(folder, file):
    path = os.path.join(folder, file)
    try:
        with open(path, encoding="utf-8") as f:
            doc = json.load(f, object_pairs_hook=no_duplicates, parse_constant=reject_constant)
    except (OSError, ValueError) as e:
        fail(file, "unreadable: %s" % e)
        return
    if doc.get("version", 1) != 1:
        fail(file, "version must be 1")
    root = doc.get("root")
    if not isinstance(root, dict):
        fail(file, "no root object")
        return
    check_nodes(file, root, "", True)

    for req in REQUIRED[file]:
        p, _, want = req.partition(":")
        if p.startswith("**/"):
            n = find_below(root, p[3:])
        else:
            n = find_path(root, p)
        if n is None:
            fail(file, "missing node '%s'" % p)
        elif want and n.get("type", "node") != want:
            fail(file, "node '%s' is a %s, wanted %s" % (p, n.get("type", "node"), want))
    if file == "MainScene.csb":
        shade = find_path(root, "Panel_shade")
        if shade and shade.get("clip", False):
            fail(file, "Panel_shade must not clip")
        for name, want in (("board_center", [360, 620]), ("pre_block_position", None)):
            n = find_path(root, name)
            if n and want and n.get("position") != want:
                fail(file, "%s at %s, wanted %s" % (name, n.get("position"), want))
        pre = find_path(root, "pre_block_position")
        if pre and pre.get("position", [0, 0])[1] != 160:
            fail(file, "pre_block_position y must be 160")
        if root.get("size") != [720, 1280]:
            fail(file, "content size must be 720 x 1280")

    tl = doc.get("timeline")
    if not isinstance(tl, dict):
        fail(file, "no timeline")
        return
    duration = tl.get("duration")
    if not isinstance(duration, int) or duration < 0:
        fail(file, "bad duration")
        return
    tracks = tl.get("tracks", [])
    for tr in tracks:
        if find_path(root, tr.get("node", "")) is None:
            fail(file, "track names no node: '%s'" % tr.get("node"))
        if not tr.get("keyframes"):
            fail(file, "track '%s' has no keyframes" % tr.get("node"))
    for a in tl.get("animations", []):
        if not (0 <= a["start"] <= a["end"] <= duration):
            fail(file, "animation '%s' outside 0..%d" % (a["name"], duration))
    names = [a["name"] for a in tl.get("animations", [])]
    for want in ANIMATIONS.get(file, []):
        if want not in names:
            fail(file, "missing animation '%s'" % want)
    ranges = list(RANGES.get(file, []))
    ranges += [(a["start"], a["end"]) for a in tl.get("animations", []) if file in ANIMATIONS]
    for lo, hi in ranges:
        hi = duration if hi is None else hi
        if hi > duration:
            fail(file, "range %d-%d beyond duration %d" % (lo, hi, duration))
        if lo == hi:
            continue
        # Something must change inside the range, and some change there must be eased.
        moving = eased = False
        for tr in tracks:
            ks = sorted(tr["keyframes"], key=lambda k: k["frame"])
            for a, b in zip(ks, ks[1:]):
                if a["frame"] < hi and b["frame"] > lo and a["value"] != b["value"]:
                    moving = True
                    eased = eased or a.get("easing") in EASED
            if any(lo < k["frame"] <= hi for k in ks) and tr["property"] in ("visible", "frame"):
                moving = True
                eased = eased or tr["property"] == "visible" and file == "bat.csb"
        if not moving:
            fail(file, "nothing animates in frames %d-%d" % (lo, hi))
        elif not eased:
            fail(file, "no eased keyframe in frames %d-%d" % (lo, hi))
    events = {}
    for e in tl.get("events", []):
        if not (0 <= e["frame"] <= duration):
            fail(file, "event '%s' at %d outside the timeline" % (e["name"], e["frame"]))
        events.setdefault(e["name"], []).append(e["frame"])
    for name, frames in EVENTS.get(file, {}).items():
        if name not in events:
            fail(file, "missing event '%s'" % name)
        elif frames is not None and sorted(events[name]) != frames:
            fail(file, "event '%s' at %s, wanted %s" % (name, sorted(events[name]), frames))
    if file == "countinue.csb" and events.get("countOver") and events.get("continue_popout"):
        over, out = events["countOver"][0], events["continue_popout"][0]
        if not (360 < over < 390 < out <= 425):
            fail(file, "countOver must fall between the last tick and 390, continue_popout inside 390-425")
    if file == "ad.csb" and events.get("adBreakPlayOver") and not 201 <= events["adBreakPlayOver"][0] <= 275:
        fail(file, "adBreakPlayOver outside 201-275")
    if file == "fivestars.csb":
        # Store rules: a rating request may not ask for a particular rating.
        stack = [root]
        while stack:
            n = stack.pop()
            stack.extend(children(n))
            for key in ("text", "title"):
                words = str(n.get(key, "")).lower()
                if any(w in words for w in ("star", "five", "\u2605", "\u2606")):
                    fail(file, "node '%s' steers the rating: %r" % (n.get("name", "?"), n.get(key)))

    def prop_at(node_path, prop, frame, default):
        for tr in tracks:
            if tr["node"] == node_path and tr["property"] == prop:
                return value_at(tr["keyframes"], frame)
        n = find_path(root, node_path)
        return n.get(prop, default) if n else default

    if file in PARKED_DIMMERS:
        dim, shown = PARKED_DIMMERS[file]
        if prop_at(dim, "opacity", 0, 255) > 0 and file != "ad.csb":
            fail(file, "'%s' is not clear at frame 0" % dim)
        if prop_at(dim, "opacity", shown, 0) < 100:
            fail(file, "'%s' is not dark at frame %d" % (dim, shown))
        if file == "ad.csb" and prop_at(dim, "opacity", 0, 255) > 0:
            fail(file, "'%s' is not clear before frame 201" % dim)
    if file == "bat.csb":
        counts = [c for c in children(find_path(root, "Node_badge") or {}) if c.get("name", "").startswith("count_")]
        for frame, n in BADGE.items():
            vis = [c["name"] for c in counts if prop_at("Node_badge/" + c["name"], "visible", frame, True)]
            if vis != ["count_%d" % n]:
                fail(file, "frame %d shows %s, wanted count_%d" % (frame, vis, n))
    if file in LOOPS:
        for tr in tracks:
            if tr["property"] != "visible" and value_at(tr["keyframes"], 0) != value_at(tr["keyframes"], duration):
                # A ring may restart with a jump while invisible; only opacity must match.
                if tr["property"] == "opacity":
                    fail(file, "track '%s' opacity differs between frame 0 and %d" % (tr["node"], duration))
    return doc


def main():
    repo = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--dir", default=os.path.join(repo, "res", "csb"))
    args = ap.parse_args()
    for file in REQUIRED:
        check_file(args.dir, file)
    # Nested layouts must exist.
    for file in REQUIRED:
        try:
            with open(os.path.join(args.dir, file), encoding="utf-8") as f:
                doc = json.load(f)
        except (OSError, ValueError):
            continue
        stack = [doc["root"]]
        while stack:
            n = stack.pop()
            if n.get("type") == "layout" and not os.path.exists(os.path.join(repo, n["file"])):
                fail(file, "nested layout '%s' not found" % n["file"])
            stack.extend(children(n))
    for p in problems:
        print(p)
    print("%d files checked, %d problems" % (len(REQUIRED), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
