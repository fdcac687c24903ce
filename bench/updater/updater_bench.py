#!/usr/bin/env python3
"""Time from the click that confirms the client's update offer to the new
client's window on the screen, for a 50 MB client package served on
127.0.0.1 by the demo server, split into its stages. Run by hand under a
display of its own, in a namespace of its own (ports 18080, 8888, 10086,
10087 and the single-instance check are shared by everything else):

    /work/isolated <branch> xvfb-run -a -s "-screen 0 1920x1080x24" \\
        python3 bench/updater/updater_bench.py --build build [--rounds 3] [--megabytes 50]

Stages are seen from outside, by polling the program folder and the process
list every 2 ms: the figures are good to a few milliseconds."""

import argparse
import os
import shutil
import statistics
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(SOURCE, "build"))
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--megabytes", type=int, default=50)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    os.environ.update(VELQUIN_BUILD_DIR=build, VELQUIN_SOURCE_DIR=SOURCE)
    sys.path.insert(0, os.path.join(SOURCE, "tests", "updater"))
    import updater_e2e_support as e2e

    # The demo data with a client 1.0.1 that carries a payload of the asked size.
    data = tempfile.mkdtemp(prefix="vq-bench-data-")
    shutil.copytree(os.path.join(SOURCE, "tools", "demo-server", "data"), data, dirs_exist_ok=True)
    with open(os.path.join(data, "client", "1.0.1", "payload.bin"), "wb") as f:
        f.write(os.urandom(args.megabytes * 1024 * 1024))
    server = e2e.DemoServer("1.0.1", data=data)
    try:
        offer = server.offer_for("1.0.0")  # packs the package before the clock runs
        print("package %s: %.1f MB" % (os.path.basename(offer["path"]),
                                        int(offer["size"]) / 1e6))
        rounds = [run_round(e2e, offer) for _ in range(args.rounds)]
    finally:
        server.stop()
        shutil.rmtree(data, ignore_errors=True)
    report(rounds)


STAGES = [
    ("client quits after the click", "click", "client gone"),
    ("updater up (from the click)", "click", "updater seen"),
    ("fixed wait, start timer 2 s", "updater seen", "download started"),
    ("download", "download started", "unpack started"),
    ("unpack and delete", "unpack started", "archive deleted"),
    ("fixed wait, restart timer 1 s, and the version query", "archive deleted", "version recorded"),
    ("new client to its window", "version recorded", "window shown"),
    ("total", "click", "window shown"),
]


def run_round(e2e, offer):
    folder = e2e.ProgramFolder("Velquin", real_client=True)
    archive = folder.file("KJ_DowndLoads", os.path.basename(offer["path"]))
    seen = {}
    stop = threading.Event()

    def watch():
        checks = {
            "client gone": lambda: not folder.processes("Velquin.exe"),
            "updater seen": lambda: folder.processes("Kelvary.exe"),
            "download started": lambda: os.path.exists(archive),
            "unpack started": lambda: os.path.exists(archive + ".unpack"),
            "archive deleted": lambda: "unpack started" in seen and not os.path.exists(archive),
            "version recorded": lambda: os.path.exists(folder.file("clientVer.dat")),
        }
        while not stop.is_set():
            now = time.monotonic()
            for name, check in checks.items():
                if name not in seen and ("click" in seen or name != "client gone") and check():
                    seen[name] = now
            time.sleep(0.002)

    try:
        client = e2e.subprocess.Popen([folder.file("Velquin.exe")], cwd=folder.path,
                                      stdout=e2e.subprocess.DEVNULL,
                                      stderr=e2e.subprocess.DEVNULL)
        box = e2e.wait_for_window("msgwnd2", 60)
        watcher = threading.Thread(target=watch)
        watcher.start()
        e2e.click(box, e2e.CONFIRM_BOX[1], e2e.CONFIRM_BOX[2])
        seen["click"] = time.monotonic()
        client.wait(60)
        e2e.wait_for(lambda: "version recorded" in seen, 300, "the update")
        e2e.wait_for_window("pSignIn", 60)
        seen["window shown"] = time.monotonic()
        stop.set()
        watcher.join()
    finally:
        stop.set()
        folder.remove()  # ends what still runs from it
    return seen


def report(rounds):
    print("%-55s %s   median" % ("stage (ms)", "  ".join("round %d" % (i + 1)
                                                       for i in range(len(rounds)))))
    for label, start, end in STAGES:
        values = [1000 * (r[end] - r[start]) if start in r and end in r else float("nan")
                  for r in rounds]
        print("%-55s %s   %7.0f" % (label, "  ".join("%7.0f" % v for v in values),
                                    statistics.median(values)))


if __name__ == "__main__":
    main()
