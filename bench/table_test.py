#!/usr/bin/env python3
"""The bench table's judgement: medians over repetitions, units, ratios both ways, and the
rows that must fail or say "not measured" instead of passing quietly."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import table  # noqa: E402


def run(name, real_time, unit="us", **counters):
    return {"name": name, "run_name": name, "run_type": "iteration", "real_time": real_time, "time_unit": unit, **counters}


GOALS = [
    {"match": "BM_Turn", "measure": "time", "goal": 17, "unit": "us", "better": "lower"},
    {"match": "BM_Scene*", "measure": "draw_calls", "goal": 30, "unit": "calls", "better": "lower"},
    {"match": "BM_Frame*", "measure": "time", "share_of_ms": 16.7, "goal": 25, "unit": "%", "better": "lower"},
    {"match": "BM_Touch", "measure": "per_item", "goal": 2, "unit": "us", "better": "lower"},
    {"match": "*launch*", "name": "launch to first frame", "goal": 0.455, "unit": "s", "better": "lower"},
    {"match": "bot*", "name": "bot", "goal": 1000, "unit": "games/min", "better": "higher"},
]


def rows_of(benchmarks, measures=()):
    used = set()
    rows = table.benchmark_rows({"benchmarks": benchmarks}, GOALS, used)
    rows += table.measure_rows(list(measures), GOALS, used)
    return {r.name: r for r in rows + table.unmeasured_rows(GOALS, used)}


class JudgementTest(unittest.TestCase):
    def test_each_kind_of_measure(self):
        cases = [
            # name, repetitions, row, median, ratio, met
            ("median of five, in the goal's unit", [run("BM_Turn", t, "ns") for t in (9000, 30000, 16000, 15000, 99000)],
             "BM_Turn", "16 us", "0.94", "yes"),
            ("a counter", [run("BM_SceneAtRest", 50, draw_calls=c) for c in (31, 31, 12)],
             "BM_SceneAtRest draw_calls", "31 calls", "1.03", "no"),
            ("a share of a frame", [run("BM_FrameA/real_time", 4.175, "ms")],
             "BM_FrameA/real_time", "25%", "1.00", "yes"),
            ("time per item", [run("BM_Touch", 3, items_per_second=4e5)], "BM_Touch per item", "2.5 us", "1.25", "no"),
        ]
        for what, reps, name, median, ratio, met in cases:
            with self.subTest(what):
                row = rows_of(reps)[name]
                self.assertEqual((row.median, row.ratio, row.met, row.failed), (median, ratio, met, False))

    def test_aggregates_do_not_stand_in_for_the_repetitions(self):
        reps = [run("BM_Turn", t) for t in (10, 11, 12)]
        reps.append(dict(run("BM_Turn", 500), run_type="aggregate", aggregate_name="median"))
        self.assertEqual(rows_of(reps)["BM_Turn"].median, "11 us")

    def test_higher_is_better_inverts_the_ratio_and_the_goals_file_wins(self):
        row = rows_of([], [{"name": "bot games", "value": 1250, "unit": "games/min", "goal": 5, "better": "lower"}])["bot games"]
        self.assertEqual((row.goal, row.ratio, row.met), ("≥ 1000 games/min", "0.80", "yes"))

    def test_a_goal_of_zero_is_met_by_zero_only(self):
        for value, ratio, met in ((0, "0.00", "yes"), (2, "inf", "no")):
            with self.subTest(value=value):
                row = rows_of([], [{"name": "twice", "value": value, "unit": "files", "goal": 0, "better": "lower"}])["twice"]
                self.assertEqual((row.ratio, row.met), (ratio, met))

    def test_a_line_without_a_goal_is_listed_without_judgement(self):
        row = rows_of([], [{"name": "rss", "value": 28.1, "unit": "MB", "goal": None, "better": "lower"}])["rss"]
        self.assertEqual((row.goal, row.median, row.met), ("—", "28.1 MB", "—"))

    def test_failures_and_absences_are_shown(self):
        rows = rows_of([
            {"name": "BM_SceneResult", "run_name": "BM_SceneResult", "run_type": "iteration", "error_occurred": True,
             "error_message": "the play scene's content is missing", "real_time": 0, "time_unit": "us"},
            run("BM_ScenePaused", 50),  # no draw_calls counter
            run("BM_Other", 7),
        ])
        self.assertTrue(rows["BM_SceneResult"].failed)
        self.assertIn("content is missing", rows["BM_SceneResult"].median)
        self.assertTrue(rows["BM_ScenePaused draw_calls"].failed)
        self.assertEqual((rows["BM_Other"].median, rows["BM_Other"].met), ("7 us", "—"))
        for absent in ("launch to first frame", "bot", "BM_Turn", "BM_Touch per item"):
            self.assertEqual(rows[absent].median, "not measured", absent)
            self.assertFalse(rows[absent].failed, absent)

    def test_script_lines(self):
        text = 'progress on stdout\n{"name":"launch to first frame","value":0.41,"unit":"s","goal":0.455,"better":"lower"}\n'
        self.assertEqual([m["name"] for m in table.parse_measure_lines(text, "x.sh")], ["launch to first frame"])
        with self.assertRaises(ValueError):
            table.parse_measure_lines('{"name":"no value"}', "x.sh")


if __name__ == "__main__":
    unittest.main()
