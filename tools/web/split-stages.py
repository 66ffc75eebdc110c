#!/usr/bin/env python3
"""Moves the staged web content into its stages by apps/web/content-stages.txt: the first
stage stays in STAGE_DIR/preload/res (packed with the game), the others go to
STAGE_DIR/<stage>/res; files of the stage "none" are dropped. The first line whose pattern
matches a file decides (shell patterns, one path segment per '*'); unmatched is "play".

    split-stages.py LIST STAGE_DIR
"""
import fnmatch
import os
import shutil
import sys

STAGES = ("first", "play", "later", "stream", "none")


def read_list(path):
    lines = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            if len(words) != 2 or words[0] not in STAGES:
                sys.exit(f"{path}:{number}: expected one of {', '.join(STAGES)} and a path")
            lines.append((words[0], words[1]))
    return lines


def matches(pattern, name):
    # As fnmatch(3) with FNM_PATHNAME: a '*' never crosses a '/'.
    parts, names = pattern.split("/"), name.split("/")
    return len(parts) == len(names) and all(fnmatch.fnmatchcase(n, p) for p, n in zip(parts, names))


def stage_of(lines, name):
    for stage, pattern in lines:
        if matches(pattern, name):
            return stage
    return "play"


def main():
    list_path, stage_dir = sys.argv[1:3]
    lines = read_list(list_path)
    preload = os.path.join(stage_dir, "preload")
    for folder, _, names in os.walk(os.path.join(preload, "res")):
        for file in names:
            path = os.path.join(folder, file)
            rel = os.path.relpath(path, preload).replace(os.sep, "/")
            stage = stage_of(lines, rel)
            if stage == "first":
                continue
            if stage == "none":
                os.remove(path)
                continue
            target = os.path.join(stage_dir, stage, rel)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.move(path, target)


if __name__ == "__main__":
    main()
