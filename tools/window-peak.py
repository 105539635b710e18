#!/usr/bin/env python3
"""The peak resident size of the game as a process, over the road a player takes (scripts/bench).

Starts BUILD_DIR/app/desktop/picturo with --automation at 1080x1920 (in whatever window its environment
gives it: an X display, SDL's dummy video driver; --headless for none) and plays through the automation
protocol: the home screen, its first daily reward claimed, the store opened and closed, then PUZZLES
puzzles typed on the keyboard from the catalogue, each continued (the level-up's roll played, the rate
prompt closed). Reads the process's VmHWM from /proc before it quits: after the home screen, after the
store and after the last puzzle. Prints one JSON line: {"home": MiB, "store": MiB, "end": MiB,
"puzzles": N}.

Usage: window-peak.py BUILD_DIR PUZZLES [-- EXTRA_ARGS...]   (EXTRA_ARGS: e.g. --headless)
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

args = sys.argv[1:]
extra = []
if "--" in args:
    extra = args[args.index("--") + 1:]
    args = args[:args.index("--")]
build, puzzles = args[0], int(args[1])
root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
with open(os.path.join(root, "build", "assets", "levels.json")) as f:
    words = [entry["w"] for entry in json.load(f)]

data = tempfile.mkdtemp(prefix="picturo-peak-")
mode = [] if "--headless" in extra else ["--automation"]
p = subprocess.Popen([os.path.join(build, "app", "desktop", "picturo"), *mode, "--frame", "1080x1920",
                      "--data", data, "--seed", "1", *extra],
                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)


def ask(line):
    p.stdin.write(line + "\n")
    p.stdin.flush()
    answer = json.loads(p.stdout.readline())
    if not answer.get("ok"):
        raise SystemExit(f"window-peak: '{line}' answered {answer}")
    return answer


def shown(flt):
    return ask("find " + flt + ",visible=true")["nodes"]


def peak_mib():
    with open(f"/proc/{p.pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024.0
    raise SystemExit("window-peak: no VmHWM")


def close_dialogs():
    for _ in range(4):
        if shown("name=desktop_overlay_button_0"):
            # The desktop host's advert (or notice): the back key answers its last button (skip, close).
            ask("key back")
        elif shown("name=close"):
            ask("tapnode name=close,visible=true")
        else:
            return
        ask("advance 0.5")


try:
    for _ in range(60):
        scene = ask("info")["scene"]
        if scene == "HomeScene":
            break
        # A first run in a window: the desktop host asks for consent, so the terms screen and the ad
        # consent screen come first.
        for accept in ("terms_accept", "accept"):
            if scene == "PrivacyScene" and shown("name=" + accept):
                ask("tapnode name=" + accept + ",visible=true")
                break
        ask("advance 0.5")
    else:
        raise SystemExit("window-peak: the home screen never showed")
    ask("advance 0.5")
    figures = {"home": peak_mib()}
    # The first daily reward falls due two minutes after the first launch.
    ask("clock +180")
    ask("tapnode name=daily_rewards")
    ask("advance 0.5")
    ask("tapnode tag=1,image=white-button.png")  # claim
    ask("advance 1")
    close_dialogs()
    ask("tapnode name=store")
    ask("advance 0.5")
    close_dialogs()
    figures["store"] = peak_mib()
    ask("tapnode name=play")
    ask("advance 1")
    for n in range(puzzles):
        close_dialogs()
        index = ask("store")["store"].get("pos", 0)
        ask("type " + "".join(c for c in words[index] if c.isalnum()))
        ask("advance 1.5")
        close_dialogs()
        if shown("name=get_rewards"):
            ask("tapnode name=get_rewards,visible=true")
            ask("advance 7")
            ask("tapnode name=continue,visible=true")
            ask("advance 1")
        elif shown("name=continue"):
            ask("tapnode name=continue,visible=true")
            ask("advance 2")
        else:
            raise SystemExit(f"window-peak: puzzle {index} ('{words[index]}') typed but not solved")
        close_dialogs()
        if ask("store")["store"].get("pos", 0) != index + 1:
            raise SystemExit(f"window-peak: puzzle {index} did not advance")
    figures["end"] = peak_mib()
    figures["puzzles"] = puzzles
    ask("quit")
    p.wait(timeout=30)
    print(json.dumps({k: round(v, 1) if isinstance(v, float) else v for k, v in figures.items()}))
finally:
    if p.poll() is None:
        p.kill()
    shutil.rmtree(data, ignore_errors=True)
