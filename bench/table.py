#!/usr/bin/env python3
"""The bench table: every measure with its goal, its median and how far it is from the goal.

Runs tessary-bench (Google Benchmark, several repetitions) and the measure scripts
(bench/*.sh, each given the build folder and printing one JSON object a line), reads the
goals from bench/goals.json and prints one table: measure | goal | median | ratio | met?.
The ratio is median/goal, or goal/median where higher is better, so 1 or less meets the goal.
The raw results stay in the build folder: bench-raw.json and bench-measures.jsonl.
Exits 1 when a benchmark or a script fails, or a goal's measure is missing from its output.
"""

import argparse
import fnmatch
import json
import os
import statistics
import subprocess
import sys

TIME_UNITS = {"ns": 1e-9, "us": 1e-6, "µs": 1e-6, "ms": 1e-3, "s": 1.0}


class Row:
    def __init__(self, name, goal="—", median="—", ratio="—", met="—", failed=False):
        self.name, self.goal, self.median, self.ratio, self.met, self.failed = name, goal, median, ratio, met, failed

    def cells(self):
        return [self.name, self.goal, self.median, self.ratio, self.met]


def number(v):
    """About three significant digits, without trailing zeros."""
    a = abs(v)
    text = f"{v:.0f}" if a >= 100 else f"{v:.1f}" if a >= 10 else f"{v:.2f}" if a >= 1 else f"{v:.3g}"
    return text.rstrip("0").rstrip(".") if "." in text and "e" not in text else text


def with_unit(v, unit):
    return number(v) + ("" if unit == "%" else " ") + unit


def judged(name, value, unit, goal, better):
    """A row for a measured value against its goal (None: no goal)."""
    if goal is None:
        return Row(name, median=with_unit(value, unit))
    if better == "higher":
        ratio = goal / value if value > 0 else float("inf")
        sign = "≥ "
    else:
        # A goal of 0 (nothing fetched twice) is met by 0 alone.
        ratio = value / goal if goal > 0 else (0.0 if value <= goal else float("inf"))
        sign = "≤ "
    return Row(name, sign + with_unit(goal, unit), with_unit(value, unit), f"{ratio:.2f}", "yes" if ratio <= 1 else "no")


def load_goals(path):
    with open(path, encoding="utf-8") as f:
        goals = json.load(f)["goals"]
    for g in goals:
        g.setdefault("better", "lower")
        if g["better"] not in ("lower", "higher"):
            raise ValueError(f"{path}: 'better' must be lower or higher in {g}")
    return goals


def label(name, goal):
    measure = goal.get("measure", "time")
    return name if measure == "time" else f"{name} {'per item' if measure == 'per_item' else measure}"


def matches(goal, names):
    return any(fnmatch.fnmatchcase(n, goal["match"]) for n in names)


def measure_value(run, goal):
    """One repetition's value of a goal's measure, in the goal's unit; None when absent."""
    measure = goal.get("measure", "time")
    if measure in ("time", "per_item"):
        seconds = run["real_time"] * TIME_UNITS[run["time_unit"]]
        if measure == "per_item":
            rate = run.get("items_per_second")
            if not rate:
                return None
            seconds = 1 / rate
        if "share_of_ms" in goal:
            return seconds / (goal["share_of_ms"] * 1e-3) * 100
        return seconds / TIME_UNITS[goal["unit"]]
    return run.get(measure)


def benchmark_rows(results, goals, used):
    """Rows for the Google Benchmark JSON: the median over the repetitions of each measure."""
    runs = {}
    for b in results.get("benchmarks", []):
        if b.get("run_type", "iteration") != "iteration":
            continue  # the medians are taken here, from the repetitions themselves
        runs.setdefault(b.get("run_name", b["name"]), []).append(b)
    rows = []
    for name, reps in runs.items():
        errors = [r.get("error_message", "failed") for r in reps if r.get("error_occurred")]
        if errors:
            rows.append(Row(name, median="failed: " + errors[0], met="no", failed=True))
            for i, g in enumerate(goals):
                if matches(g, [name, name.split("/")[0]]):
                    used.add(i)
            continue
        mine = [(i, g) for i, g in enumerate(goals) if "measure" in g and matches(g, [name, name.split("/")[0]])]
        if not mine:
            unit = reps[0]["time_unit"]
            rows.append(Row(name, median=with_unit(statistics.median(r["real_time"] for r in reps), unit)))
            continue
        for i, g in mine:
            used.add(i)
            values = [measure_value(r, g) for r in reps]
            if any(v is None for v in values):
                rows.append(Row(label(name, g), median=f"missing: no {g['measure']} in the output", met="no", failed=True))
                continue
            rows.append(judged(label(name, g), statistics.median(values), g["unit"], g["goal"], g["better"]))
    return rows


def measure_rows(lines, goals, used):
    """Rows for the measure scripts' JSON lines; a goal in the goals file wins over the line's."""
    rows = []
    for m in lines:
        goal, better = m.get("goal"), m.get("better", "lower")
        for i, g in enumerate(goals):
            if "measure" not in g and matches(g, [m["name"]]):
                used.add(i)
                goal, better = g["goal"], g["better"]
                break
        rows.append(judged(m["name"], float(m["value"]), m.get("unit", ""), goal, better))
    return rows


def unmeasured_rows(goals, used):
    rows = []
    for i, g in enumerate(goals):
        if i in used:
            continue
        name = g.get("name", label(g["match"], g))
        sign = "≥ " if g["better"] == "higher" else "≤ "
        rows.append(Row(name, sign + with_unit(g["goal"], g["unit"]), "not measured", met="not measured"))
    return rows


def format_table(rows):
    header = ["measure", "goal", "median", "ratio", "met?"]
    table = [header] + [r.cells() for r in rows]
    widths = [max(len(line[c]) for line in table) for c in range(len(header))]
    out = []
    for n, line in enumerate(table):
        out.append(" | ".join(cell.ljust(w) for cell, w in zip(line, widths)).rstrip())
        if n == 0:
            out.append("-+-".join("-" * w for w in widths))
    return "\n".join(out) + "\n"


def parse_measure_lines(text, source):
    lines = []
    for line in text.splitlines():
        line = line.strip()
        if not line.startswith("{"):
            continue
        m = json.loads(line)
        if "name" not in m or "value" not in m:
            raise ValueError(f"{source}: a measure needs a name and a value: {line}")
        lines.append(m)
    return lines


def run_benchmarks(bench, repetitions, bench_filter, raw_path):
    command = [bench, "--benchmark_format=json", f"--benchmark_repetitions={repetitions}"]
    if bench_filter:
        command.append(f"--benchmark_filter={bench_filter}")
    done = subprocess.run(command, stdout=subprocess.PIPE, text=True)
    with open(raw_path, "w", encoding="utf-8") as f:
        f.write(done.stdout)
    # A benchmark that skips with an error still leaves valid JSON; a crash leaves none.
    try:
        return json.loads(done.stdout), done.returncode
    except json.JSONDecodeError:
        return {"benchmarks": [{"name": os.path.basename(bench), "error_occurred": True,
                                "error_message": f"exited with {done.returncode} and no results"}]}, 1


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build", help="the build folder (tessary-bench, raw results)")
    parser.add_argument("--goals", default=os.path.join(here, "goals.json"))
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--filter", default="", help="passed to --benchmark_filter")
    parser.add_argument("--no-scripts", action="store_true", help="only the Google benchmarks")
    parser.add_argument("--from-raw", help="table an earlier bench-raw.json instead of running the benchmarks")
    args = parser.parse_args(argv)

    goals = load_goals(args.goals)
    failed = False
    if args.from_raw:
        with open(args.from_raw, encoding="utf-8") as f:
            results = json.load(f)
    else:
        raw = os.path.join(args.build, "bench-raw.json")
        results, status = run_benchmarks(os.path.join(args.build, "tessary-bench"), args.repetitions, args.filter, raw)
        failed |= status != 0
        print(f"raw results: {raw}", file=sys.stderr)

    measures, script_failures = [], []
    if not args.no_scripts and not args.from_raw:
        for script in sorted(f for f in os.listdir(here) if f.endswith(".sh")):
            done = subprocess.run(["bash", os.path.join(here, script), args.build], stdout=subprocess.PIPE, text=True)
            if done.returncode != 0:
                script_failures.append(Row(f"bench/{script}", median=f"failed: exit status {done.returncode}", met="no",
                                           failed=True))
            measures += parse_measure_lines(done.stdout, script)
        with open(os.path.join(args.build, "bench-measures.jsonl"), "w", encoding="utf-8") as f:
            f.writelines(json.dumps(m, ensure_ascii=False) + "\n" for m in measures)

    used = set()
    rows = benchmark_rows(results, goals, used) + measure_rows(measures, goals, used) + script_failures
    rows += unmeasured_rows(goals, used)
    sys.stdout.write(format_table(rows))
    failed |= any(r.failed for r in rows)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
