#!/usr/bin/env python3
"""The start's CPU against the bare decode, as whole processes (scripts/bench).

Runs, ROUNDS times alternating: bench_decode (the engine's decode of the splash's pictures, nothing else),
bench_decode --stock (SDL_image's loaders), and the game headless from its launch to the home screen with
its frames paced at 60 Hz as a device draws them (the splash animates while its pictures decode), then
quit. Each process's CPU (user + system, every thread) comes from wait4. Writes start-process.result into OUT:
the median of each and the ratios.

With --window it measures instead the wall time from the launch of the game in a window (on the X
display of DISPLAY; SDL_RENDER_DRIVER as the environment says) to its first frame presented, which the
window logs on the steady clock, against the wall time of the bare decode processes; writes
start-window.result. The game is launched as a player launches it, without the automation (which makes
every frame wait for the pictures it has asked for, the first frame for the whole preload), and ended
once it has presented with SIGTERM, which it handles as a normal end (the store saved, exit code 0).

Usage: bench-start.py [--window] BUILD_DIR OUT [ROUNDS] [-- PREFIX...]   (PREFIX: e.g. taskset -c 0-3)
"""
import json
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

args = sys.argv[1:]
prefix = []
if "--" in args:
    prefix = args[args.index("--") + 1:]
    args = args[:args.index("--")]
window = "--window" in args
args = [a for a in args if a != "--window"]
build, out = args[0], args[1]
rounds = int(args[2]) if len(args) > 2 else 5
assets = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build", "assets")


def cpu_of(cmd, feed=None):
    """CPU seconds of one process (and its threads) from start to exit."""
    p = subprocess.Popen(prefix + cmd, stdin=subprocess.PIPE if feed else subprocess.DEVNULL,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    if feed:
        feed(p)
    else:
        p.stdout.read()
    _, status, usage = os.wait4(p.pid, 0)
    p.returncode = os.waitstatus_to_exitcode(status)
    if p.returncode != 0:
        raise SystemExit(f"bench-start: {' '.join(cmd)} exited with {p.returncode}")
    return usage.ru_utime + usage.ru_stime


def to_home(p):
    """Frames at 60 Hz until the home screen shows, then quit."""
    def ask(line):
        p.stdin.write(line + "\n")
        p.stdin.flush()
        return json.loads(p.stdout.readline())
    frame, tick = 0, time.monotonic()
    while True:
        ask("advance 0.0167")
        frame += 1
        if frame >= 180 and frame % 6 == 0 and ask("info").get("scene") == "HomeScene":
            break
        if frame > 60 * 30:
            raise SystemExit("bench-start: the game never reached the home screen")
        tick += 1 / 60
        time.sleep(max(0.0, tick - time.monotonic()))
    ask("quit")
    p.stdout.read()


def wall_of(cmd):
    """Wall seconds of one process from its launch to its exit."""
    t0 = time.monotonic()
    code = subprocess.call(prefix + cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if code != 0:
        raise SystemExit(f"bench-start: {' '.join(cmd)} exited with {code}")
    return time.monotonic() - t0


def first_present(game, data):
    """Wall seconds from the launch of the game in a window to its first present, then end it."""
    env = dict(os.environ)
    env.pop("SDL_VIDEODRIVER", None)
    t0 = time.monotonic()
    p = subprocess.Popen(prefix + [game, "--frame", "1080x1920", "--data", data],
                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, env=env)
    # A game that never presents (or hangs) must not hang the benchmark.
    watchdog = threading.Timer(30, p.kill)
    watchdog.start()
    presented = None
    log = []
    for line in p.stderr:
        log.append(line)
        if "first frame presented at" in line:
            presented = float(line.split("first frame presented at")[1].split()[0])
            break
    p.send_signal(signal.SIGTERM)
    log.extend(p.stderr)
    code = p.wait()
    watchdog.cancel()
    if code != 0 or presented is None:
        raise SystemExit("bench-start: the game in a window presented no frame or failed (exit %d):\n%s"
                         % (code, "".join(log[-20:])))
    return presented - t0


if window:
    runs = {"decode": [], "stock": [], "first_present": []}
    decode = os.path.join(build, "bench", "bench_decode")
    game = os.environ.get("BENCH_GAME") or os.path.join(build, "app", "desktop", "picturo")
    for _ in range(rounds):
        runs["decode"].append(wall_of([decode, assets]))
        runs["stock"].append(wall_of([decode, "--stock", assets]))
        with tempfile.TemporaryDirectory() as data:
            runs["first_present"].append(first_present(game, data))
    med = {k: statistics.median(v) * 1000 for k, v in runs.items()}
    result = {"rounds": rounds, "wall_ms": med, "range_ms": {k: [min(v) * 1000, max(v) * 1000] for k, v in runs.items()},
              "present_vs_decode": med["first_present"] / med["decode"],
              "present_vs_stock": med["first_present"] / med["stock"],
              "renderer": os.environ.get("SDL_RENDER_DRIVER", "SDL's choice")}
    with open(os.path.join(out, "start-window.result"), "w") as f:
        json.dump(result, f, indent=1)
    print(json.dumps(result))
    sys.exit(0)

runs = {"decode": [], "stock": [], "start": []}
decode = os.path.join(build, "bench", "bench_decode")
game = os.environ.get("BENCH_GAME") or os.path.join(build, "app", "desktop", "picturo")
for _ in range(rounds):
    runs["decode"].append(cpu_of([decode, assets]))
    runs["stock"].append(cpu_of([decode, "--stock", assets]))
    with tempfile.TemporaryDirectory() as data:
        runs["start"].append(cpu_of([game, "--headless", "--frame", "1080x1920", "--data", data], to_home))
med = {k: statistics.median(v) * 1000 for k, v in runs.items()}
result = {"rounds": rounds, "cpu_ms": med, "range_ms": {k: [min(v) * 1000, max(v) * 1000] for k, v in runs.items()},
          "start_vs_decode": med["start"] / med["decode"], "start_vs_stock": med["start"] / med["stock"]}
with open(os.path.join(out, "start-process.result"), "w") as f:
    json.dump(result, f, indent=1)
print(json.dumps(result))
