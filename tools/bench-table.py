#!/usr/bin/env python3
"""Prints the performance table from the JSON files that scripts/bench collects in one directory.

A benchmark that reported an error is left out of the table and named on standard error, and the exit
status is 1. With --errors-only nothing else is printed (the smoke run of CI)."""
import glob
import json
import os
import sys

errors_only = "--errors-only" in sys.argv
out = [a for a in sys.argv[1:] if not a.startswith("--")][0]


def errored():
    """(file, benchmark, message) of every run that reported an error, and the files that are missing
    or are not a benchmark's JSON (a benchmark binary that crashed writes none, or half of one)."""
    found = []
    for path in sorted(glob.glob(os.path.join(out, "*.json"))):
        try:
            benchmarks = json.load(open(path))["benchmarks"]
        except (OSError, ValueError, KeyError) as e:
            found.append((os.path.basename(path), "(the whole file)", f"unreadable: {e}"))
            continue
        for b in benchmarks:
            if b.get("error_occurred"):
                found.append((os.path.basename(path), b["name"], b.get("error_message", "")))
    return found


failures = errored()
for path, name, message in failures:
    print(f"bench: {name} failed ({path}): {message}", file=sys.stderr)
if errors_only:
    sys.exit(1 if failures else 0)


def runs(name):
    path = os.path.join(out, name)
    if not os.path.exists(path):
        return {}
    found = {}
    try:
        benchmarks = json.load(open(path))["benchmarks"]
    except (OSError, ValueError, KeyError):
        return {}
    for b in benchmarks:
        if b.get("error_occurred"):
            continue
        agg = b.get("aggregate_name")
        if agg not in (None, "median"):
            continue
        key = b["run_name"] if agg else b["name"]
        found[key] = b
    return found


def ms(b, field="real_time"):
    unit = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
    return b[field] * unit


def find(table, prefix):
    for k, v in table.items():
        if k.startswith(prefix):
            return v
    return None


def peak(label):
    try:
        return int(open(os.path.join(out, "peak-" + label)).read().split()[-1]) / 1024
    except (OSError, ValueError, IndexError):
        return None


rows = []
render = runs("render.json")
for n in ("500", "2000"):
    g, c, p = (find(render, f"{name}/{n}") for name in ("BM_SceneGraphSprites", "BM_PlainCopyLoop", "BM_PlainGeometryLoop"))
    if g and c and p:
        rows.append((f"scene graph, {n} sprites (software)", f"{ms(g):.2f} ms",
                     f"plain copy loop {ms(c):.2f} ms ({ms(g) / ms(c):.2f}x); geometry loop {ms(p):.2f} ms ({ms(g) / ms(p):.2f}x)"))
game = runs("game1.json")
for label, key in (("software frame 1080x1920, puzzle", "BM_SoftwareFramePuzzle"),
                   ("software frame 1080x1920, overlay", "BM_SoftwareFrameOverlay"),
                   ("screenshot end to end 1080x1920", "BM_Screenshot")):
    b = find(game, key)
    if b:
        rows.append((label, f"{ms(b):.1f} ms", ""))
b = find(game, "BM_UpdateWithCoinsInFlight")
if b:
    rows.append(("update with 13 coins in flight", f"{ms(b, 'cpu_time') / b.get('frames_per_iteration', 120) * 1000:.1f} us a frame (CPU)", ""))
b = find(game, "BM_HeadlessPlay")
if b:
    rows.append(("headless play", f"{b['x_real_time']:.0f}x real time", f"{b['puzzles_per_s']:.0f} puzzles/s"))
b = find(game, "BM_ResidentOverTheWholeGame")
if b:
    rows.append(("resident drift over the whole game (headless)", f"{b['drift_MiB']:.2f} MiB",
                 f"after 100 puzzles {b['rss_after_100_MiB']:.1f} MiB, after {b['puzzles']:.0f} {b['rss_at_end_MiB']:.1f} MiB"))
for n in ("1", "4"):
    t = runs(f"start{n}.json")
    s = find(t, "BM_StartUp")
    seq, pool = find(t, "BM_PreloadPictures/1/"), find(t, "BM_PreloadPictures/0/")
    own, stock = find(t, "BM_BareDecodeOfTheStartUpPictures/0/"), find(t, "BM_BareDecodeOfTheStartUpPictures/1/")
    if s and own and stock:
        # The ratios are against SDL_image's decode of the same pictures: the fixed amount of work the
        # start was first measured against (the engine's own decode, now faster, follows in brackets).
        b, o = ms(stock), ms(own)
        rows.append((f"start to the first frame, {n} core(s)", f"{ms(s):.0f} ms",
                     f"{ms(s) / b:.2f}x SDL_image's bare decode of the same pictures ({b:.0f} ms); "
                     f"{ms(s) / o:.2f}x the engine's ({o:.0f} ms)"))
        rows.append((f"start to every picture cached (60 Hz frames), {n} core(s)", f"{s['cached_ms']:.0f} ms",
                     f"{s['cached_ms'] / b:.2f}x SDL_image's bare decode; {s['cached_ms'] / o:.2f}x the engine's"))
        bc, oc = ms(stock, 'cpu_time'), ms(own, 'cpu_time')
        rows.append((f"CPU of the whole start, {n} core(s)", f"{s['start_cpu_ms']:.0f} ms",
                     f"{s['start_cpu_ms'] / bc:.2f}x SDL_image's bare decode's CPU; {s['start_cpu_ms'] / oc:.2f}x the engine's"))
    if seq and pool:
        rows.append((f"preload of the shared pictures, {n} core(s)", f"{ms(pool):.0f} ms",
                     f"one by one {ms(seq):.0f} ms ({ms(pool) / ms(seq):.2f}x)"))
w = find(runs("window.json"), "BM_WindowLoopStalls")
if w:
    rows.append(("window loop, 100 puzzles: longest update", f"{w['longest_update_ms']:.1f} ms",
                 f"{w['updates_over_4ms']:.0f} updates over 4 ms in {w['frames']:.0f} frames; longest draw {w['longest_draw_ms']:.1f} ms"))
    rows.append(("window loop, 100 puzzles: frame cost", f"p99 {w['p99_frame_ms']:.1f} ms",
                 f"longest {w['longest_frame_ms']:.1f} ms; {w['frames_over_16_7ms']:.0f} frames over 16.7 ms"))
    if "peak_MiB" in w:
        rows.append(("peak resident, window session (launch, home, daily reward, 100 puzzles)", f"{w['peak_MiB']:.1f} MiB",
                     "the benchmark's process, SDL dummy video"))
store = runs("store.json")
for arg, where in (("1", "write-ahead log: desktop, phone"), ("0", "rollback journal: the browser's mode")):
    c = find(store, f"BM_StoreCommitOfAPurchase/{arg}")
    if c:
        rows.append((f"store: commit of an earn or pay ({where})", f"{ms(c) * 1000:.0f} us", "a frame's budget is 16,700 us"))
o = find(store, "BM_StoreOpenAfterAKill")
if o:
    rows.append(("store: first open after a kill (its log checked on a copy)", f"{ms(o):.1f} ms", "once per launch"))
try:
    sp = json.load(open(os.path.join(out, "start-process.result")))
    c = sp["cpu_ms"]
    rows.append(("CPU of the start to home as a process, 1 core", f"{c['start']:.0f} ms",
                 f"{sp['start_vs_stock']:.2f}x SDL_image's decode alone ({c['stock']:.0f} ms), "
                 f"{sp['start_vs_decode']:.2f}x the engine's decode alone ({c['decode']:.0f} ms); medians of {sp['rounds']}"))
except (OSError, ValueError, KeyError):
    pass
for label, where in (("window road (every screen of a first run, 12 puzzles), dummy video", "window-road-dummy"),
                     ("window road, X window, software renderer", "window-road-x11"),
                     ("window road, X window, SDL's renderer", "window-road-x11-sdl")):
    r = find(runs(where + ".json"), "BM_WindowRoad")
    if not r:
        continue
    rows.append((f"{label}: frame cost", f"p99 {r['p99_frame_ms']:.1f} ms",
                 f"longest {r['longest_frame_ms']:.1f} ms; {r['frames_over_16_7ms']:.0f} of {r['frames']:.0f} frames over 16.7 ms; "
                 f"peak {r['peak_MiB']:.1f} MiB"))
    try:
        screens = json.load(open(os.path.join(out, where + ".screens")))
    except (OSError, ValueError):
        screens = {}
    for name, f in sorted(screens.items()):
        rows.append((f"  {name}", f"{f['cost_max_ms']:.1f} ms",
                     f"{f['frames']} frames; render p50 {f['render_p50_ms']:.1f}, p99 {f['render_p99_ms']:.1f}, "
                     f"longest {f['render_max_ms']:.1f} ms; longest interval {f['interval_max_ms']:.1f} ms"))
try:
    sw = json.load(open(os.path.join(out, "start-window.result")))
    w = sw["wall_ms"]
    rows.append(("start to the first present in an X window, 4 cores", f"{w['first_present']:.0f} ms",
                 f"{sw['present_vs_decode']:.2f}x the engine's bare decode as a process ({w['decode']:.0f} ms), "
                 f"{sw['present_vs_stock']:.2f}x SDL_image's ({w['stock']:.0f} ms); medians of {sw['rounds']}, renderer {sw['renderer']}"))
except (OSError, ValueError, KeyError):
    pass
for label, key in (("peak resident, headless w1600, 1 core", "headless-1"), ("peak resident, headless w1600, 4 cores", "headless"), ("peak resident, window (SDL dummy video)", "window-dummy"),
                   ("peak resident, X window (Xvfb), software renderer", "window-xvfb-software"),
                   ("peak resident, X window (Xvfb), SDL's renderer", "window-xvfb-sdl")):
    v = peak(key)
    if v is not None:
        rows.append((label, f"{v:.1f} MiB", ""))

# The peak over the whole road (home, daily reward, store, then puzzles): in the benchmark's process, and
# the game as a process (tools/window-peak.py).
for n in (1, 4):
    r = find(runs(f"road{n}.json"), "BM_PeakOverTheRoad")
    if r:
        rows.append((f"peak resident over the road, headless w1600, {n} core(s)", f"{r['peak_MiB']:.1f} MiB",
                     f"home {r['peak_home_MiB']:.1f}, store {r['peak_store_MiB']:.1f}, after 30 / 100 / 300 puzzles "
                     f"{r.get('peak_30_MiB', 0):.1f} / {r.get('peak_100_MiB', 0):.1f} / {r.get('peak_300_MiB', 0):.1f}"))
for label, key in (("headless", "headless"), ("window (SDL dummy video)", "window-dummy"),
                   ("window under Xvfb, software renderer", "window-xvfb"),
                   ("window under Xvfb, software renderer, SDL_FRAMEBUFFER_ACCELERATION=0", "window-xvfb-nofbaccel")):
    try:
        r = json.load(open(os.path.join(out, f"road-{key}.result")))
        rows.append((f"peak resident of the game as a process over the road, {label}", f"{r['end']:.1f} MiB",
                     f"home {r['home']:.1f}, store {r['store']:.1f}, {r['puzzles']} puzzles"))
    except (OSError, ValueError, KeyError):
        pass

width = max(len(r[0]) for r in rows) if rows else 10
vwidth = max(len(r[1]) for r in rows) if rows else 10
print(f"{'figure':<{width}}  {'measured':<{vwidth}}  baseline / detail")
print("-" * (width + vwidth + 30))
for name, value, detail in rows:
    print(f"{name:<{width}}  {value:<{vwidth}}  {detail}")
sys.exit(1 if failures else 0)
