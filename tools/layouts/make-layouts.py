#!/usr/bin/env python3
"""Writes every layout file the game loads (our JSON at the res/csb/*.csb paths).

Run from anywhere: python3 tools/layouts/make-layouts.py [--out DIR]
The output is deterministic (sorted nothing, fixed numbers), so re-running gives the same bytes.
"""
import argparse
import json
import os

W, H = 720, 1280
CX, CY = 360, 640
FONT = "res/fonts/DejaVuSans.ttf"
BOLD = "res/fonts/DejaVuSans-Bold.ttf"  # numbers, titles and button labels
CELL = 82.08
BOARD_W, BOARD_H = 8 * CELL, 10 * CELL
BOARD_C = (360, 620)

WHITE = [255, 255, 255]
INK = [40, 52, 78]          # dark slate for text on the light popup card
SOFT = [176, 198, 226]      # captions on the dark head bar
GOLD = [255, 214, 102]
MINT = [120, 230, 200]
RIBBON_INK = [112, 16, 40]  # outline of the lettering on the red new-best ribbon
# On the light cards every text reads at 4.5:1 or more (tests/unit/game_text_contrast_test.cpp):
HELPER = [78, 90, 114]      # grey helper texts and captions
AMBER = [146, 80, 0]        # the best score on the result card, a dark orange


# ---------------------------------------------------------------- node helpers
def node(name, pos=(0, 0), children=None, **kw):
    n = {"name": name}
    if kw.get("type"):
        n["type"] = kw.pop("type")
    if pos != (0, 0):
        n["position"] = [round(pos[0], 2), round(pos[1], 2)]
    n.update(kw)
    if children:
        n["children"] = children
    return n


def sprite(name, picture, pos=(0, 0), **kw):
    return node(name, pos, type="sprite", picture=picture, **kw)


def panel(name, size, pos=(0, 0), bg=None, bg_opacity=None, children=None, **kw):
    extra = {"size": [round(size[0], 2), round(size[1], 2)], "clip": False}
    if bg is not None:
        extra["background"] = bg
    if bg_opacity is not None:
        extra["backgroundOpacity"] = bg_opacity
    extra.update(kw)
    return node(name, pos, children, type="panel", **extra)


def text(name, s, size, pos=(0, 0), color=WHITE, align="center", bold=False, **kw):
    return node(name, pos, type="text", text=s, font=BOLD if bold else FONT, fontSize=size, align=align, color=color, **kw)


def button(name, picture, pos=(0, 0), title=None, title_size=34, title_color=WHITE, **kw):
    # The title is a child of the button: it fades with the button only through cascading.
    extra = {"normal": picture, "cascadeOpacity": True}
    if title is not None:
        extra.update(title=title, titleFont=BOLD, titleSize=title_size, titleColor=title_color)
    extra.update(kw)
    return node(name, pos, type="button", **extra)


def nested(name, file, pos=(0, 0), **kw):
    return node(name, pos, type="layout", file=file, **kw)


def black(name="black", size=(W, H), pos=(CX, CY)):
    # Full-screen dimmer; code fits it to the screen, the timeline fades it.
    return panel(name, size, pos, bg=[0, 0, 0], bg_opacity=255, anchor=[0.5, 0.5], opacity=0)


# ---------------------------------------------------------------- timeline helpers
def kf(frame, value, easing=None):
    k = {"frame": frame, "value": value}
    if easing and easing != "linear":
        k["easing"] = easing
    return k


def track(path, prop, *keys):
    return {"node": path, "property": prop, "keyframes": sorted(keys, key=lambda k: k["frame"])}


def P(x, y):
    return [round(x, 2), round(y, 2)]


def timeline(duration, tracks, animations=(), events=()):
    t = {"duration": duration}
    if animations:
        t["animations"] = [{"name": n, "start": s, "end": e} for n, s, e in animations]
    if events:
        t["events"] = [{"frame": f, "name": n} for f, n in events]
    t["tracks"] = tracks
    return t


def pop_in(path, start, length=18, rest=1.0, from_scale=0.0):
    # A scale pop that settles without overshoot easings (the format has no back/elastic).
    return track(path, "scale", kf(start, from_scale, "cubicOut"), kf(start + int(length * 0.65), round(rest * 1.12, 3), "sineInOut"),
                 kf(start + length, rest))


def layout(root, tl=None):
    d = {"version": 1, "root": root}
    if tl is not None:
        d["timeline"] = tl
    return d


# ---------------------------------------------------------------- MainScene
HEAD_FIT = 176  # the score boxes are 190 wide: six digits keep their size


def main_scene():
    bx, by = BOARD_C
    head_y = 1168
    head = node("node_head", (0, head_y), [
        button("Button_head_pause", "btn_head_pause.png", (62, 0), scale=0.82),
        button("Button_head_play", "btn_head_play.png", (62, 0), scale=0.82, visible=False),
        panel("pan_point_l", (190, 100), (222, 0), bg=[12, 24, 48], bg_opacity=120, anchor=[0.5, 0.5], children=[
            text("caption", "BEST", 20, (95, 78), SOFT),
            # Long scores shrink to the box instead of running into the neighbouring one.
            text("text_best", "0", 40, (95, 36), GOLD, bold=True, fitWidth=HEAD_FIT),
        ], cascadeOpacity=True),
        panel("pan_point_r", (190, 100), (428, 0), bg=[12, 24, 48], bg_opacity=120, anchor=[0.5, 0.5], children=[
            text("caption", "SCORE", 20, (95, 78), SOFT),
            text("text_score", "0", 44, (95, 36), WHITE, bold=True, fitWidth=HEAD_FIT),
        ], cascadeOpacity=True),
        node("pan_voice_l", (0, 0), [
            button("Button_vo_without", "btn_head_voice.png", (586, 0), scale=0.78),
            button("Button_bgm_without", "btn_head_bgm.png", (670, 0), scale=0.78),
        ], cascadeOpacity=True),
        # The pause card lives in the head bar; its resting place is the middle of the screen.
        node("pan_voice_r", (CX, CY - head_y), [
            sprite("card", "popup_panel.png", scale=[0.8, 0.6]),
            text("title", "Paused", 44, (0, 172), INK, bold=True),
            text("hint", "Tap the board to resume", 24, (0, 52), HELPER),
            button("Button_15", "btn_wide_green.png", (0, -80), title="Restart", title_size=36, scale=0.9),
        ], cascadeOpacity=True),
    ], cascadeOpacity=True, z=2)

    def mask(name, row_from, rows):
        # A dim veil with a window over whole board rows; symmetric in x, so mirroring keeps it.
        lo = by - BOARD_H / 2 + row_from * CELL
        hi = lo + rows * CELL
        big = 2400
        return node(name, (bx, 0), [
            panel("veil_bottom", (big, big), (0, lo), bg=[4, 10, 24], bg_opacity=170, anchor=[0.5, 1]),
            panel("veil_top", (big, big), (0, hi), bg=[4, 10, 24], bg_opacity=170, anchor=[0.5, 0]),
            panel("edge_bottom", (BOARD_W + 8, 4), (0, lo), bg=[255, 240, 190], anchor=[0.5, 0.5]),
            panel("edge_top", (BOARD_W + 8, 4), (0, hi), bg=[255, 240, 190], anchor=[0.5, 0.5]),
        ], visible=False)

    root = node("MainScene", (0, 0), [
        sprite("bg", "res/csb/bg.png", (CX, CY)),
        node("top_left", (0, H)), node("top_right", (W, H)), node("bottom_left", (0, 0)), node("bottom_right", (W, 0)),
        sprite("board", "res/csb/board.png", (bx, by), cascadeOpacity=True),
        node("board_center", (bx, by)),
        node("pre_block_position", (bx, 160)),
        panel("Panel_shade", (W, H), (0, 0), children=[node("game_root", (0, 0))]),
        node("nod_fra", (bx, by), [node("node_fra_ctrl", (0, 0), [nested("Node_warning", "res/csb/warning.csb")])]),
        node("nod_foot_btn", (0, 0), [
            node("Node_2", (78, 60), [
                nested("FileNode_2", "res/csb/_back.csb", z=-1),
                button("btn_back", "btn_back.png", scale=0.8),
                nested("bat_back", "res/csb/bat.csb", (36, 30), z=2),
            ], cascadeOpacity=True),
            node("Node_1", (W - 78, 60), [
                nested("nod_tip", "res/csb/_tip.csb", z=-1),
                button("btn_tips", "btn_tips.png", scale=0.8),
                nested("bat_tips", "res/csb/bat.csb", (-36, 30), z=2),
            ], cascadeOpacity=True),
        ], cascadeOpacity=True),
        mask("mask_2h_1", 0, 2),
        mask("mask_3h_2", 3, 3),
        # Dims the board behind the pause card; clear (and so unseen) outside the pause. It and
        # the head bar stand over the hint arrow, which the code adds between them and the board.
        panel("pause_dim", (2400, 2400), (CX, CY), bg=[4, 10, 24], bg_opacity=150, anchor=[0.5, 0.5], opacity=0, z=2),
        head,
    ], size=[W, H])

    # The entrance only nudges the bars (their buttons stay on screen and can be pressed at
    # once, also after a restart replays it); the game-end exit takes them off screen.
    in_head, in_foot = 60, -40
    off_head, off_foot = 260, -180
    tracks = [
        # 0-60 entrance, 120-150 game-end exit: head and foot glide in and out, the board breathes.
        track("node_head", "position", kf(0, P(0, head_y + in_head), "cubicOut"), kf(40, P(0, head_y)),
              kf(120, P(0, head_y), "cubicIn"), kf(150, P(0, head_y + off_head))),
        track("node_head", "opacity", kf(0, 0, "sineOut"), kf(30, 255)),
        track("nod_foot_btn", "position", kf(10, P(0, in_foot), "cubicOut"), kf(50, P(0, 0)),
              kf(120, P(0, 0), "cubicIn"), kf(150, P(0, off_foot))),
        track("nod_foot_btn", "opacity", kf(10, 0, "sineOut"), kf(40, 255)),
        track("board", "opacity", kf(0, 0, "sineOut"), kf(36, 255), kf(120, 255, "sineIn"), kf(150, 110)),
        track("board", "scale", kf(0, 0.94, "cubicOut"), kf(40, 1.0), kf(120, 1.0, "sineIn"), kf(150, 0.97)),
        track("nod_foot_btn/Node_2", "scale", kf(30, 0.6, "cubicOut"), kf(60, 1.0)),
        track("nod_foot_btn/Node_1", "scale", kf(34, 0.6, "cubicOut"), kf(60, 1.0)),
        # 60-90 pause card in, 90-120 out, in place in the middle (its restart button takes a tap
        # from the first frame); hidden outside the pause. The head button swaps at once too.
        track("node_head/pan_voice_r", "visible", kf(0, False), kf(61, True), kf(119, False)),
        track("node_head/pan_voice_r", "position", kf(60, P(CX, CY - head_y - 40), "cubicOut"), kf(80, P(CX, CY - head_y)),
              kf(100, P(CX, CY - head_y), "cubicIn"), kf(118, P(CX, CY - head_y - 40))),
        track("node_head/pan_voice_r", "scale", kf(60, 0.9, "cubicOut"), kf(80, 1.0), kf(100, 1.0, "cubicIn"), kf(118, 0.9)),
        track("node_head/pan_voice_r", "opacity", kf(60, 0, "sineOut"), kf(78, 255), kf(100, 255, "sineIn"), kf(118, 0)),
        track("pause_dim", "opacity", kf(60, 0, "sineOut"), kf(80, 255), kf(96, 255, "sineIn"), kf(116, 0)),
        track("node_head/Button_head_pause", "visible", kf(0, True), kf(61, False), kf(91, True)),
        track("node_head/Button_head_pause", "scale", kf(0, 0.82, "step"), kf(91, 0.5, "cubicOut"), kf(104, 0.82)),
        track("node_head/Button_head_play", "visible", kf(0, False), kf(61, True), kf(91, False)),
        track("node_head/Button_head_play", "scale", kf(61, 0.5, "cubicOut"), kf(74, 0.82)),
    ]
    return layout(root, timeline(150, tracks, [("entrance", 0, 60), ("pause_in", 60, 90), ("pause_out", 90, 120),
                                               ("game_end", 120, 150)]))


# ---------------------------------------------------------------- result
def ribbon(name, pos=(0, 0), **kw):
    # The new-best ribbon with its lettering on the red face (x 72..448, centre y 79 of the
    # 520 x 140 picture); the lettering fades and scales with the ribbon.
    return sprite(name, "new_best.png", pos, children=[
        text("label", "New best!", 50, (260, 79), WHITE, bold=True, fitWidth=330, outlineColor=RIBBON_INK, outlineWidth=3),
    ], cascadeOpacity=True, **kw)


def result_an():
    cy = 660
    off = cy + 1400
    # The exit drops the card just far enough to be off screen at its last frame, so the
    # dimmer clears as the card goes.
    drop = 1120
    kids = [
        sprite("card", "popup_panel.png"),
        text("title", "Game over", 44, (0, 280), INK, bold=True),
        node("Node_score", (0, 150), [text("caption", "SCORE", 24, (0, 40), HELPER),
                                      text("text_score", "0", 72, (0, -10), INK, bold=True, fitWidth=460)],
             cascadeOpacity=True),
        node("Node_best", (0, 60), [text("caption", "BEST", 22, (0, 20), HELPER),
                                    text("text_best", "0", 38, (0, -16), AMBER, bold=True, fitWidth=460)],
             cascadeOpacity=True),
        ribbon("record", (0, 372), scale=0.72),
        nested("_rerplay_", "res/csb/_replay_.csb", (0, -90)),
        button("Button_play", "btn_wide_green.png", (0, -90), title="\u25b6  Play again", title_size=33),
        node("Node_more", (0, -292), [
            button("Button_1", "btn_wide_blue.png", (-180, 0), title="Ranks", title_size=50, scale=0.54),
            button("Button_3", "btn_wide_blue.png", (0, 0), title="Rate", title_size=50, scale=0.54),
            button("Button_4", "btn_wide_blue.png", (180, 0), title="Share", title_size=50, scale=0.54),
        ], cascadeOpacity=True),
        # Four promotion slots: the code runs an animation on each picture; the bare button
        # above it (no picture, the slot's size) is its tap area.
        node("Node_ads", (0, -450), [sprite("aniad_%d" % i, "", (-225 + 150 * (i - 1), 0), size=[110, 110])
                                     for i in range(1, 5)] +
             [node("btn_aniad_%d" % i, (-225 + 150 * (i - 1), 0), type="button", size=[110, 110], swallowTouches=False)
              for i in range(1, 5)], cascadeOpacity=True),
    ]
    root = node("result_an", (0, 0), [black(), node("Node_panel", (CX, off), kids)], size=[W, H])
    p = "Node_panel/"
    tracks = [
        track("black", "opacity", kf(0, 0, "sineOut"), kf(24, 160), kf(270, 160, "sineIn"), kf(300, 0)),
        track("Node_panel", "position", kf(0, P(CX, off), "cubicOut"), kf(40, P(CX, cy)),
              kf(270, P(CX, cy), "cubicIn"), kf(300, P(CX, cy - drop))),
        track(p + "title", "opacity", kf(24, 0), kf(48, 255)),
        track(p + "Node_score", "opacity", kf(40, 0), kf(60, 255)),
        pop_in(p + "Node_score", 40, 24, from_scale=0.4),
        track(p + "Node_best", "opacity", kf(60, 0), kf(80, 255)),
        pop_in(p + "Node_best", 60, 24, from_scale=0.4),
        # The code shows or hides "record"; the timeline only stamps it down.
        track(p + "record", "scale", kf(0, 0, "step"), kf(150, 2.2, "cubicIn"), kf(170, 0.64, "sineOut"), kf(182, 0.72)),
        track(p + "record", "rotation", kf(150, -20, "cubicIn"), kf(170, -4, "sineOut"), kf(182, -6)),
        # The play button is ready soon after the card lands.
        pop_in(p + "Button_play", 44, 22),
        pop_in(p + "_rerplay_", 50, 22),
        track(p + "Node_more", "opacity", kf(110, 0), kf(136, 255)),
        track(p + "Node_more", "position", kf(110, P(0, -332), "cubicOut"), kf(136, P(0, -292))),
        track(p + "Node_ads", "opacity", kf(140, 0, "sineOut"), kf(180, 255)),
        # A slow breath on the card keeps the long entrance alive until the exit.
        track(p + "card", "scale", kf(180, 1.0, "sineInOut"), kf(225, 1.015, "sineInOut"), kf(270, 1.0)),
    ]
    return layout(root, timeline(300, tracks, [("entrance", 0, 270), ("exit", 270, 300)]))


def replay():
    root = node("_replay_", (0, 0), [
        sprite("glow", "effect_glow.png", scale=[2.9, 1.2], blend="additive", color=[140, 255, 170], opacity=60),
    ])
    tracks = [
        track("glow", "opacity", kf(0, 60, "sineInOut"), kf(45, 190, "sineInOut"), kf(90, 60)),
        track("glow", "scale", kf(0, [2.9, 1.2], "sineInOut"), kf(45, [3.2, 1.4], "sineInOut"), kf(90, [2.9, 1.2])),
    ]
    return layout(root, timeline(90, tracks, [("loop", 0, 90)]))


# ---------------------------------------------------------------- continue popups
def card_parts(cy, title, body):
    return [
        sprite("card", "popup_panel.png", (CX, cy), scale=[1.0, 0.86]),
        text("title", title, 44, (CX, cy + 250), INK, bold=True),
        text("body", body, 26, (CX, cy + 140), HELPER, box=[480, 0]),
    ]


def appear(path, rest, t_in, t_out, scale=None):
    # One rule for every part of a popup: hidden when parked on frame 0, then in place on
    # screen from the next frame (so its buttons take taps at once), rising a little,
    # fading and popping in; the reverse on the way out, hidden again at its end. Parts may
    # come in one after another, but they leave together with the card and its dimmer, so
    # nothing floats over the board once the card is gone. `scale` is the part's own
    # resting scale; None leaves scale to the part's other tracks.
    x, y = rest
    a, b = t_in
    c, d = t_out
    tracks = [
        track(path, "visible", kf(0, False), kf(1, True), kf(d, False)),
        track(path, "opacity", kf(a, 0, "sineOut"), kf(b, 255), kf(c, 255, "sineIn"), kf(d, 0)),
        track(path, "position", kf(a, P(x, y - 40), "cubicOut"), kf(b, P(x, y)), kf(c, P(x, y), "cubicIn"), kf(d, P(x, y - 40))),
    ]
    if scale is not None:
        small = [round(v * 0.9, 3) for v in scale] if isinstance(scale, list) else round(scale * 0.9, 3)
        tracks.append(track(path, "scale", kf(a, small, "cubicOut"), kf(b, scale), kf(c, scale, "cubicIn"), kf(d, small)))
    return tracks


def countinue():
    cy = 660
    count = node("Node_count", (CX, cy - 10), [
        sprite("ring", "effect_ring.png", scale=1.4, color=[120, 200, 255]),
    ] + [text("count_%d" % n, str(n), 110, (0, 0), INK, visible=(n == 6), bold=True) for n in range(6, -1, -1)])
    bar = node("Node_time", (CX - 220, cy - 140), [
        panel("track", (440, 14), bg=[210, 218, 232], anchor=[0, 0.5]),
        panel("fill", (440, 14), bg=[255, 255, 255], anchor=[0, 0.5], color=[88, 200, 130]),
    ], cascadeOpacity=True)
    parts = card_parts(cy, "Continue?", "Watch a short video to clear the bottom rows and keep going.")
    count["cascadeOpacity"] = True
    root = node("countinue", (0, 0), [black()] + parts + [
        count, bar,
        button("Button_playad", "btn_wide_green.png", (CX, cy - 240), title="\u25b6  Continue", title_size=34),
        button("Button_close", "btn_close.png", (CX + 262, cy + 262), scale=0.8),
    ], size=[W, H])
    t_in, t_out = (0, 36), (390, 416)
    tracks = [track("black", "opacity", kf(0, 0, "sineOut"), kf(24, 160), kf(t_out[0], 160, "sineIn"), kf(t_out[1], 0))]
    rests = {"card": ((CX, cy), [1.0, 0.86]), "title": ((CX, cy + 250), 1), "body": ((CX, cy + 140), 1),
             "Node_count": ((CX, cy - 10), None), "Node_time": ((CX - 220, cy - 140), 1),
             "Button_playad": ((CX, cy - 240), 1), "Button_close": ((CX + 262, cy + 262), 0.8)}
    for i, (name, (rest, scale)) in enumerate(rests.items()):
        tracks += appear(name, rest, (t_in[0] + i * 2, 18 + i * 2), t_out, scale)
    # Seven digits, one each second; every tick pops the number and the ring.
    ticks = list(range(60, 361, 60))
    for n in range(6, -1, -1):
        i = 6 - n
        keys = [kf(0, n == 6)]
        if n != 6:
            keys.append(kf(ticks[i - 1], True))
        if n != 0:
            keys.append(kf(ticks[i], False))
        tracks.append(track("Node_count/count_%d" % n, "visible", *keys))
    sc = [kf(0, 1.0)]
    for t in ticks:
        sc += [kf(t, 1.3, "cubicOut"), kf(t + 16, 1.0)]
    tracks.append(track("Node_count", "scale", *sc))
    tracks.append(track("Node_count/ring", "opacity", *[k for t in [0] + ticks for k in (kf(t, 255, "sineOut"), kf(t + 50, 110))]))
    tracks.append(track("Node_time/fill", "scale", kf(36, [1, 1]), kf(385, [0, 1])))
    tracks.append(track("Node_time/fill", "color", kf(36, [88, 200, 130]), kf(240, [88, 200, 130]), kf(385, [255, 110, 90])))
    events = [(t, "time_count") for t in ticks] + [(385, "countOver"), (420, "continue_popout")]
    return layout(root, timeline(425, tracks, [("countdown", 0, 425), ("exit", 390, 425)], events))


def countinue_first_time():
    cy = 660
    parts = card_parts(cy, "Out of room!", "Watch a short video to clear the bottom rows and keep your score.")
    root = node("countinue_first_time", (0, 0), [black()] + parts + [
        sprite("icon", "effect_glow.png", (CX, cy - 20), scale=1.6, color=[120, 220, 160]),
        # A dark green sign in the light glow (white on it read at barely 1.2:1).
        text("icon_text", "\u25b6", 72, (CX, cy - 20), [14, 84, 44]),
        button("Button_playad", "btn_wide_green.png", (CX, cy - 200), title="\u25b6  Continue", title_size=34),
        button("Button_close", "btn_close.png", (CX + 262, cy + 262), scale=0.8),
    ], size=[W, H])
    t_out = (50, 76)
    tracks = [track("black", "opacity", kf(0, 0, "sineOut"), kf(24, 160), kf(t_out[0], 160, "sineIn"), kf(t_out[1], 0))]
    rests = {"card": ((CX, cy), [1.0, 0.86]), "title": ((CX, cy + 250), 1), "body": ((CX, cy + 140), 1),
             "icon": ((CX, cy - 20), None), "icon_text": ((CX, cy - 20), 1), "Button_playad": ((CX, cy - 200), 1),
             "Button_close": ((CX + 262, cy + 262), 0.8)}
    for i, (name, (rest, scale)) in enumerate(rests.items()):
        tracks += appear(name, rest, (i * 2, 18 + i * 2), t_out, scale)
    tracks.append(pop_in("icon", 30, 16, rest=1.6))
    return layout(root, timeline(84, tracks, [("in", 0, 48), ("out", 50, 84)]))


# ---------------------------------------------------------------- small notices
def ad():
    root = node("ad", (0, 0), [
        black(size=(1440, 2600), pos=(0, 0)),
        node("Node_ctrl_all", (0, 0), [
            panel("card", (560, 230), bg=[250, 252, 255], anchor=[0.5, 0.5]),
            text("Text_1", "A short break is coming up", 30, (0, 40), INK, box=[500, 0]),
            panel("track", (400, 10), (-200, -50), bg=[210, 218, 232], anchor=[0, 0.5]),
            panel("fill", (400, 10), (-200, -50), bg=[88, 170, 240], anchor=[0, 0.5]),
        ], cascadeOpacity=True, opacity=0),
    ])
    tracks = [
        track("black", "opacity", kf(201, 0, "sineOut"), kf(216, 140), kf(256, 140, "sineIn"), kf(275, 0)),
        track("Node_ctrl_all", "opacity", kf(201, 0, "sineOut"), kf(216, 255), kf(256, 255, "sineIn"), kf(275, 0)),
        track("Node_ctrl_all", "scale", kf(201, 0.7, "cubicOut"), kf(218, 1.0), kf(256, 1.0, "sineIn"), kf(275, 0.9)),
        track("Node_ctrl_all/fill", "scale", kf(216, [0, 1]), kf(266, [1, 1])),
    ]
    return layout(root, timeline(275, tracks, [("break", 201, 275)], [(270, "adBreakPlayOver")]))


def fivestars():
    cy = 660
    stars = node("Node_stars", (CX, cy + 20), [sprite("star_%d" % i, "star_on.png", (-176 + 88 * i, 0), scale=0)
                                              for i in range(5)], cascadeOpacity=True)
    root = node("fivestars", (0, 0), [
        black("Panel_cover"),
        sprite("card", "popup_panel.png", (CX, cy), scale=[1.0, 0.8]),
        text("title", "Enjoying Tessary?", 40, (CX, cy + 232), INK, bold=True),
        stars,
        # Store rules: ask for a rating, never for a particular one.
        text("Text_1", "Tell others what you think with a rating in the store.", 26, (CX, cy - 90), HELPER, box=[480, 0]),
        button("Button_support", "btn_wide_green.png", (CX, cy - 200), title="Rate now", title_size=34),
        button("Button_close", "btn_close.png", (CX + 262, cy + 242), scale=0.8),
    ], size=[W, H])
    t_out = (120, 152)
    tracks = [track("Panel_cover", "opacity", kf(0, 0, "sineOut"), kf(24, 160), kf(t_out[0], 160, "sineIn"), kf(t_out[1], 0))]
    rests = {"card": ((CX, cy), [1.0, 0.8]), "title": ((CX, cy + 232), 1), "Node_stars": ((CX, cy + 20), None),
             "Text_1": ((CX, cy - 90), 1), "Button_support": ((CX, cy - 200), 1), "Button_close": ((CX + 262, cy + 242), 0.8)}
    for i, (name, (rest, scale)) in enumerate(rests.items()):
        tracks += appear(name, rest, (i * 2, 20 + i * 2), t_out, scale)
    for i in range(5):
        tracks.append(pop_in("Node_stars/star_%d" % i, 40 + 10 * i, 18))
    tracks.append(track("Node_stars", "scale", kf(100, 1.0, "sineInOut"), kf(110, 1.06, "sineInOut"), kf(119, 1.0)))
    return layout(root, timeline(160, tracks, [("in", 0, 119), ("out", 120, 160)]))


def score_pop():
    # The code fades the pop-up as a whole through the root's opacity.
    root = node("score", (0, 0), [node("Node_1", (0, 0), [
        text("BitmapFontLabel_1", "0", 44, (0, 0), GOLD, bold=True),
    ], cascadeOpacity=True, opacity=0)], cascadeOpacity=True)
    tracks = [
        track("Node_1", "opacity", kf(0, 0, "quadOut"), kf(6, 255), kf(36, 255, "quadIn"), kf(60, 0)),
        # Below the middle, where the combo banner does not cover it.
        track("Node_1", "position", kf(0, P(0, -150), "cubicOut"), kf(60, P(0, -60))),
        track("Node_1", "scale", kf(0, 0.5, "cubicOut"), kf(10, 1.15, "sineInOut"), kf(20, 1.0)),
    ]
    return layout(root, timeline(60, tracks, [("pop", 0, 60)]))


def get():
    def notice(name, icon, label):
        return node(name, (0, 0), [
            sprite("card", "combo_bg.png", scale=[0.9, 1.1]),
            sprite("icon", icon, (-130, 4), scale=0.7),
            text("label", label, 40, (46, 4), WHITE, bold=True),
        ], cascadeOpacity=True, opacity=0)
    root = node("get", (0, 0), [notice("Node_back", "btn_back.png", "+3 Undo"),
                                notice("Node_tips", "btn_tips.png", "+3 Hints")])
    tracks = []
    for name, s in (("Node_back", 0), ("Node_tips", 150)):
        tracks += [
            track(name, "opacity", kf(s, 0, "quadOut"), kf(s + 14, 255), kf(s + 110, 255, "quadIn"), kf(s + 148, 0)),
            track(name, "position", kf(s + 110, P(0, 0), "cubicIn"), kf(s + 148, P(0, 120))),
            pop_in(name, s, 22, from_scale=0.5),
            track(name + "/icon", "rotation", kf(s + 20, 0, "sineInOut"), kf(s + 40, -12, "sineInOut"),
                  kf(s + 60, 10, "sineInOut"), kf(s + 80, 0)),
        ]
    return layout(root, timeline(300, tracks, [("undo", 0, 150), ("hints", 150, 300)]))


def combo():
    titles = ["Double!", "Combo \u00d72", "Combo \u00d73", "Combo \u00d74", "Combo \u00d75", "Super combo!"]
    kids, tracks = [], []
    for i, t in enumerate(titles):
        name, s = "Node_combo_%d" % (i + 1), 40 * i
        kids.append(node(name, (0, 0), [
            sprite("bg", "combo_bg.png"),
            text("label", t, 50 if i < 5 else 44, (0, 4), WHITE, bold=True),
        ], cascadeOpacity=True, opacity=0))
        tracks += [
            track(name, "opacity", kf(s, 0, "quadOut"), kf(s + 6, 255), kf(s + 28, 255, "quadIn"), kf(s + 40, 0)),
            pop_in(name, s, 14, from_scale=0.5),
            track(name, "position", kf(s + 26, P(0, 0), "quadIn"), kf(s + 40, P(0, 60))),
        ]
    return layout(node("combo", (0, 0), kids), timeline(240, tracks, [("combo_%d" % (i + 1), 40 * i, 40 * i + 40)
                                                                    for i in range(6)]))


def new_re():
    root = node("new_re", (0, 0), [
        sprite("ring", "effect_ring.png", scale=0, blend="additive", color=GOLD),
        sprite("glow", "effect_glow.png", scale=3, blend="additive", color=GOLD, opacity=0),
        ribbon("banner", scale=0, opacity=0),
        sprite("star_l", "effect_star.png", (-230, 60), blend="additive", opacity=0),
        sprite("star_r", "effect_star.png", (230, -50), blend="additive", opacity=0),
    ])
    tracks = [
        track("banner", "opacity", kf(0, 0), kf(8, 255), kf(70, 255, "quadIn"), kf(90, 0)),
        pop_in("banner", 0, 20, from_scale=0.3),
        track("glow", "opacity", kf(0, 0, "sineOut"), kf(14, 200, "sineIn"), kf(60, 0)),
        track("ring", "scale", kf(4, 0.3, "cubicOut"), kf(44, 4.0)),
        # Parked on frame 0 between records, so every part is clear there.
        track("ring", "opacity", kf(0, 0, "step"), kf(4, 255, "quadIn"), kf(44, 0)),
        track("star_l", "opacity", kf(14, 0), kf(22, 255), kf(50, 0)),
        track("star_l", "rotation", kf(14, 0), kf(50, 180)),
        track("star_r", "opacity", kf(24, 0), kf(32, 255), kf(62, 0)),
        track("star_r", "rotation", kf(24, 0), kf(62, -180)),
    ]
    return layout(root, timeline(90, tracks, [("show", 0, 90)]))


def eliminate():
    root = node("eliminate", (0, 0), [
        sprite("flash", "effect_flash.png", blend="additive", opacity=0),
        sprite("core", "gray_flash.png", blend="additive", opacity=0, scale=[1, 0.4]),
    ])
    tracks = [
        track("flash", "scale", kf(0, [0.2, 1.0], "cubicOut"), kf(12, [1.02, 1.1], "sineIn"), kf(65, [1.02, 0.2])),
        track("flash", "opacity", kf(0, 0, "quadOut"), kf(5, 255), kf(14, 230, "quadIn"), kf(36, 0)),
        track("core", "scale", kf(0, [0.1, 0.4], "cubicOut"), kf(10, [1.0, 0.5], "quadIn"), kf(40, [1.0, 0.1])),
        track("core", "opacity", kf(0, 0), kf(4, 255, "quadIn"), kf(28, 0)),
    ]
    return layout(root, timeline(65, tracks, [("flash", 0, 65)]))


def warning():
    root = node("warning", (0, 0), [
        panel("fill", (BOARD_W, BOARD_H), bg=[230, 40, 50], bg_opacity=255, anchor=[0.5, 0.5], opacity=0),
        panel("top", (BOARD_W, CELL), (0, BOARD_H / 2 - CELL / 2), bg=[255, 70, 70], anchor=[0.5, 0.5], opacity=0),
        text("sign", "!", 96, (0, BOARD_H / 2 - CELL / 2), WHITE, opacity=0),
    ])
    fill, top, sign = [], [], []
    for i in range(3):  # three pulses over four seconds
        s = i * 80
        fill += [kf(s, 0, "sineInOut"), kf(s + 30, 70, "sineInOut")]
        top += [kf(s, 0, "sineInOut"), kf(s + 30, 190, "sineInOut")]
        sign += [kf(s, 0, "quadOut"), kf(s + 20, 255, "quadIn")]
    fill.append(kf(240, 0)); top.append(kf(240, 0)); sign.append(kf(240, 0))
    tracks = [track("fill", "opacity", *fill), track("top", "opacity", *top), track("sign", "opacity", *sign),
              track("sign", "scale", *[k for i in range(3) for k in (kf(i * 80, 0.6, "cubicOut"), kf(i * 80 + 24, 1.1))])]
    return layout(root, timeline(240, tracks, [("warn", 0, 240)]))


def bat():
    # Count n rests on the last frame of its range: 33 -> 0, 10 -> 1, 20 -> 2, 30 -> 3, 9 -> 4, 4 -> 5.
    shown = {5: (0, 5), 4: (5, 10), 1: (10, 11), 2: (11, 21), 3: (21, 31), 0: (31, None)}
    kids = [sprite("bg", "bat.png", scale=0.75)]
    for n in range(6):
        kids.append(text("count_%d" % n, "+" if n == 0 else str(n), 26, (0, 1), WHITE, visible=(n == 5), bold=True))
    root = node("bat", (0, 0), [node("Node_badge", (0, 0), kids)])
    tracks = []
    for n in range(6):
        a, b = shown[n]
        keys = [kf(0, a == 0)]
        if a != 0:
            keys.append(kf(a, True))
        if b is not None:
            keys.append(kf(b, False))
        tracks.append(track("Node_badge/count_%d" % n, "visible", *keys))
    # Each range starts with a small pop so a count change is noticed.
    tracks.append(track("Node_badge", "scale", kf(0, 1.35, "cubicOut"), kf(4, 1.0), kf(5, 1.35, "cubicOut"), kf(9, 1.0),
                        kf(11, 1.35, "cubicOut"), kf(20, 1.0), kf(21, 1.35, "cubicOut"), kf(30, 1.0),
                        kf(31, 1.35, "cubicOut"), kf(33, 1.0)))
    tracks.append(track("Node_badge/bg", "color", kf(30, [255, 255, 255]), kf(31, [80, 200, 120])))
    return layout(root, timeline(33, tracks, [("five", 0, 4), ("four", 5, 9), ("one", 10, 10), ("two", 10, 20),
                                             ("three", 20, 30), ("zero", 32, 33)]))


NUDGE_REACH = 58  # the buttons stand 60 above the screen's bottom edge: the pulses stay above it


def nudge(name, tint):
    # The largest ring and glow reach NUDGE_REACH from the button's centre, so nothing of them
    # is cut by the bottom edge of the screen (or by a banner below it).
    ring_max = round(2 * NUDGE_REACH / 160, 3)  # effect_ring.png is 160 wide
    glow_max = round(2 * NUDGE_REACH / 128, 3)  # effect_glow.png is 128 wide
    ring_min, glow_min = round(ring_max * 0.55, 3), round(glow_max * 0.76, 3)
    root = node(name, (0, 0), [
        sprite("glow", "effect_glow.png", scale=glow_min, blend="additive", color=tint, opacity=0),
        sprite("ring", "effect_ring.png", scale=ring_min, blend="additive", color=tint, opacity=0),
    ])
    tracks = [
        track("glow", "opacity", kf(0, 0, "sineInOut"), kf(30, 170, "sineInOut"), kf(60, 0, "sineInOut"),
              kf(75, 120, "sineInOut"), kf(100, 0)),
        track("glow", "scale", kf(0, glow_min, "sineInOut"), kf(30, glow_max, "sineInOut"), kf(60, glow_min, "sineInOut"),
              kf(75, round(glow_max * 0.93, 3), "sineInOut"), kf(100, glow_min)),
        track("ring", "scale", kf(0, ring_min, "cubicOut"), kf(40, ring_max), kf(55, ring_min, "cubicOut"), kf(95, ring_max),
              kf(96, ring_min)),
        track("ring", "opacity", kf(0, 0, "quadOut"), kf(6, 230, "quadIn"), kf(40, 0), kf(55, 0, "quadOut"),
              kf(61, 230, "quadIn"), kf(95, 0)),
    ]
    return layout(root, timeline(120, tracks, [("nudge", 0, 120)]))


def loading():
    root = node("loading", (0, 0), [
        sprite("bg", "res/csb/bg.png", (CX, CY)),
        text("title", "Tessary", 84, (CX, 760), WHITE, bold=True),
        text("subtitle", "slide \u00b7 drop \u00b7 clear", 28, (CX, 680), SOFT),
        panel("track", (480, 18), (CX, 200), bg=[8, 20, 40], bg_opacity=150, anchor=[0.5, 0.5]),
        # Loaded before any atlas, so only whole image files can be used here.
        node("loadingBar", (CX, 200), type="progressbar", picture="res/csb/BG9/col_0.png", percent=0,
             size=[480, 18], color=MINT),
    ], size=[W, H])
    tracks = [
        track("title", "opacity", kf(0, 0, "sineOut"), kf(60, 255)),
        track("title", "scale", kf(0, 0.85, "cubicOut"), kf(80, 1.0)),
        track("subtitle", "opacity", kf(40, 0, "sineOut"), kf(120, 255)),
        track("subtitle", "position", kf(40, P(CX, 650), "cubicOut"), kf(120, P(CX, 680))),
        track("track", "opacity", kf(100, 0), kf(200, 255)),
    ]
    return layout(root, timeline(200, tracks, [("intro", 0, 200)]))


FILES = {
    "MainScene.csb": main_scene,
    "result_an.csb": result_an,
    "countinue.csb": countinue,
    "countinue_first_time.csb": countinue_first_time,
    "ad.csb": ad,
    "fivestars.csb": fivestars,
    "score.csb": score_pop,
    "get.csb": get,
    "combo.csb": combo,
    "new_re.csb": new_re,
    "eliminate.csb": eliminate,
    "bat.csb": bat,
    "_tip.csb": lambda: nudge("_tip", [255, 226, 120]),
    "_back.csb": lambda: nudge("_back", [140, 210, 255]),
    "warning.csb": warning,
    "_replay_.csb": replay,
    "loading.csb": loading,
}


def main():
    repo = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.join(repo, "res", "csb"), help="folder to write into (default res/csb)")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for name, make in FILES.items():
        text_out = json.dumps(make(), ensure_ascii=False, indent=1) + "\n"
        with open(os.path.join(args.out, name), "w", encoding="utf-8", newline="\n") as f:
            f.write(text_out)
        print("wrote", os.path.join(args.out, name))


if __name__ == "__main__":
    main()
