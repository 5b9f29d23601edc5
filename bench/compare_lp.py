#!/usr/bin/env python3
"""Compares two builds of the library on the same LP models in one run.

    compare_lp.py BUILD_A BUILD_B [--repeat N] [--method M] [--presolve L]
                  [--models a,b,c] [--time-limit SEC] [--bench BENCH_LP] [--cpu]
                  [--min-time SEC] DIR [DIR ...]

BUILD_A and BUILD_B are build folders that hold bench/bench_lp (for example the build
of the code before a change and the build after it).  Every model of every DIR is
solved by both builds, model after model, the two builds alternating (A B, then B A,
...) for N rounds each, so that both see the same load of the machine.  Each model is
given to bench_lp alone, through a temporary folder that links the model and the
folder's optima.tsv, so any version of bench_lp works.

Per model the line shows the iterations and the best (smallest) time of each build
over the rounds, the time ratio B/A and whether each build solved the model to its
known optimum (1e-6 relative, as bench_lp counts it); the totals give the summed
times and iterations and their ratios, per folder and over all folders.

--bench runs the given bench_lp program for both builds, each with its build folder
first on LD_LIBRARY_PATH (bench_lp finds the library through its run path, which that
overrides), so that an option of a newer bench_lp serves an older build as well.
--cpu (needs a bench_lp that has it) compares the processor time of the solves
instead of the elapsed time, which a machine busy with other work disturbs far less.
--min-time (needs a bench_lp that has it) has bench_lp solve each model again until
the solves took SEC seconds and keep the fastest, and shows the times to the
microsecond, so that the ratio of a model solved in a millisecond means something.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile


def bench_program(build, opts):
    return opts.bench if opts.bench else os.path.join(build, "bench", "bench_lp")


def run_one(build, model_dir, opts):
    cmd = [bench_program(build, opts), "--method", opts.method,
           "--time-limit", str(opts.time_limit)]
    if opts.presolve is not None:
        cmd += ["--presolve", str(opts.presolve)]
    if opts.cpu:
        cmd.append("--cpu")
    if opts.min_time > 0:
        cmd += ["--min-time", str(opts.min_time)]
    cmd.append(model_dir)
    env = dict(os.environ)
    if opts.bench:
        old = env.get("LD_LIBRARY_PATH", "")
        env["LD_LIBRARY_PATH"] = os.path.abspath(build) + (":" + old if old else "")
    out = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                         universal_newlines=True, env=env).stdout
    for line in out.splitlines():
        tok = line.split()
        if len(tok) >= 9 and not line.startswith(("KAVOR", "model", "total")):
            try:
                err = float(tok[6])
            except ValueError:
                err = float("inf")
            try:
                return {"iter": int(tok[7]), "sec": float(tok[8]),
                        "ok": err <= 1e-6, "status": tok[4]}
            except ValueError:
                break
    return {"iter": 0, "sec": 0.0, "ok": False, "status": "NO_RESULT"}


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[1])
    p.add_argument("build_a")
    p.add_argument("build_b")
    p.add_argument("dirs", nargs="+")
    p.add_argument("--repeat", type=int, default=1)
    p.add_argument("--method", default="dual")
    p.add_argument("--presolve", type=int, default=None)
    p.add_argument("--time-limit", type=float, default=600.0)
    p.add_argument("--models", default="", help="comma-separated model names to keep")
    p.add_argument("--bench", default="", help="bench_lp program to run for both builds")
    p.add_argument("--cpu", action="store_true", help="compare processor times")
    p.add_argument("--min-time", type=float, default=0.0,
                   help="solve each model again until the solves took this long; keep the fastest")
    opts = p.parse_args()
    keep = set(m for m in opts.models.split(",") if m)
    for b in (opts.build_a, opts.build_b):
        if not os.access(bench_program(b, opts), os.X_OK):
            sys.exit("no bench_lp program for %s" % b)

    tmp = tempfile.mkdtemp(prefix="compare_lp.")
    grand = {"a": 0.0, "b": 0.0, "ia": 0, "ib": 0, "n": 0, "fa": 0, "fb": 0}
    try:
        print("A = %s\nB = %s\nmethod %s, presolve %s, %d round(s), best %s time per build"
              % (opts.build_a, opts.build_b, opts.method,
                 "default" if opts.presolve is None else opts.presolve, opts.repeat,
                 "processor" if opts.cpu else "elapsed"))
        for d in opts.dirs:
            d = os.path.abspath(d)
            models = sorted(f[:-4] for f in os.listdir(d) if f.endswith(".mps"))
            if keep:
                models = [m for m in models if m in keep]
            print("\n%s" % d)
            print("%-10s %8s %8s %9s %9s %7s  %s" % ("model", "iter.A", "iter.B", "sec.A",
                                                  "sec.B", "B/A", "solved A B"))
            tot = {"a": 0.0, "b": 0.0, "ia": 0, "ib": 0}
            for name in models:
                md = os.path.join(tmp, name)
                os.mkdir(md)
                os.symlink(os.path.join(d, name + ".mps"), os.path.join(md, name + ".mps"))
                if os.path.exists(os.path.join(d, "optima.tsv")):
                    os.symlink(os.path.join(d, "optima.tsv"), os.path.join(md, "optima.tsv"))
                best = {"a": None, "b": None}
                for rnd in range(opts.repeat):
                    order = ("a", "b") if rnd % 2 == 0 else ("b", "a")
                    for k in order:
                        build = opts.build_a if k == "a" else opts.build_b
                        r = run_one(build, md, opts)
                        if best[k] is None or r["sec"] < best[k]["sec"]:
                            best[k] = r
                shutil.rmtree(md)
                a, b = best["a"], best["b"]
                ratio = b["sec"] / a["sec"] if a["sec"] > 0 else float("nan")
                fmt = ("%-10s %8d %8d %9.6f %9.6f %7.3f  %s %s%s" if opts.min_time > 0
                       else "%-10s %8d %8d %9.3f %9.3f %7.3f  %s %s%s")
                print(fmt % (
                    name, a["iter"], b["iter"], a["sec"], b["sec"], ratio,
                    "y" if a["ok"] else "N", "y" if b["ok"] else "N",
                    "" if a["ok"] and b["ok"] else "  (%s / %s)" % (a["status"], b["status"])))
                sys.stdout.flush()
                tot["a"] += a["sec"]
                tot["b"] += b["sec"]
                tot["ia"] += a["iter"]
                tot["ib"] += b["iter"]
                grand["fa"] += not a["ok"]
                grand["fb"] += not b["ok"]
                grand["n"] += 1
            for k in ("a", "b", "ia", "ib"):
                grand[k] += tot[k]
            print("sum        %8d %8d %9.3f %9.3f %7.3f  (iterations B/A %.3f)" % (
                tot["ia"], tot["ib"], tot["a"], tot["b"],
                tot["b"] / tot["a"] if tot["a"] > 0 else float("nan"),
                tot["ib"] / tot["ia"] if tot["ia"] > 0 else float("nan")))
        if len(opts.dirs) > 1:
            print("\nall %d models: %d iterations A, %d B; %.3f s A, %.3f s B, ratio %.3f"
                  % (grand["n"], grand["ia"], grand["ib"], grand["a"], grand["b"],
                     grand["b"] / grand["a"] if grand["a"] > 0 else float("nan")))
        print("not solved: %d by A, %d by B" % (grand["fa"], grand["fb"]))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
