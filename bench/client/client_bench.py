"""Start-up and sign-in times of the real client against the demo server on
127.0.0.1, and its resident memory once signed in.

  process start -> sign-in window drawn
  sign-in click -> signed-in main window drawn

"Drawn" is the moment the window is on the screen with its content: its X
window is viewable and a capture of it no longer changes. Windows are looked
for every few milliseconds, which bounds the resolution. The network calls
the client makes on each path are timed apart, straight against the server.
"""

import argparse
import os
import statistics
import subprocess
import sys
import time
import urllib.parse
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "e2e"))

import e2e_support as e2e  # noqa: E402


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(fraction * (len(ordered) - 1))))]


def drawn(title, since, timeout=60):
    """Seconds from since until a window titled title is viewable and drawn."""
    window = e2e.wait_for(lambda: (e2e.visible_windows(title) or [None])[-1], timeout,
                          "window " + title, interval=0.002)
    shown = time.monotonic()
    path = "/tmp/velquin-bench-%d.png" % os.getpid()
    previous, previous_start = None, shown
    while True:
        capture_start = time.monotonic()
        subprocess.run([e2e.CAPTURE_TOOL, str(window), path], check=True)
        with open(path, "rb") as picture:
            data = picture.read()
        if data == previous:
            break
        previous, previous_start = data, capture_start
    os.remove(path)
    # The content was complete when the first of two equal captures began.
    return window, max(shown, previous_start) - since


def resident_kib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def timed(call):
    start = time.monotonic()
    call()
    return time.monotonic() - start


def network_times():
    """The calls of each path, made directly: probe and update query at start;
    probe, sign-in and notice at the click."""
    def get(path):
        urllib.request.urlopen(e2e.BASE_URL + path, timeout=10).read()

    def post(path):
        urllib.request.urlopen(urllib.request.Request(e2e.BASE_URL + path, data=b"", method="POST"),
                               timeout=10).read()
    login = "/prepare/tarskmanager!login.action?" + urllib.parse.urlencode(
        {"userName": e2e.TEACHER[0], "password": e2e.TEACHER[1], "subject": "by"})
    start = timed(lambda: get("/")) + timed(
        lambda: post("/prepare/tarskmanager!getClientUpdate.action?clientVer=1.0.0"))
    click = timed(lambda: get("/")) + timed(lambda: post(login)) + timed(
        lambda: get("/prepare/tarskmanager!getNotice.action?userId=1001"))
    return start, click


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=10)
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("needs an X display: run under xvfb-run")

    to_sign_in, to_main, memory, net_start, net_click = [], [], [], [], []
    with e2e.DemoServer("--quiet"):
        for _ in range(args.runs):
            folder = e2e.ProgramFolder()
            client = e2e.Client(folder)
            try:
                started = time.monotonic()
                client.start()
                window, seconds = drawn("pSignIn", started)
                to_sign_in.append(seconds)
                e2e.replace_text(window, e2e.SIGN_IN, "id", e2e.TEACHER[0])
                e2e.replace_text(window, e2e.SIGN_IN, "password", e2e.TEACHER[1])
                e2e.xdotool("mousemove", "--window", window, *e2e.SIGN_IN["sign"])
                clicked = time.monotonic()
                e2e.xdotool("click", "1")
                main_window, seconds = drawn("pMainUi", clicked)
                to_main.append(seconds)
                memory.append(resident_kib(client.process.pid))
                e2e.click_control(main_window, e2e.MAIN_WINDOW, "closebtn")
                client.wait_exit(60)
            finally:
                client.stop()
                folder.remove()
            start_net, click_net = network_times()
            net_start.append(start_net)
            net_click.append(click_net)

    def row(label, values, target=None):
        ms = [v * 1000 for v in values]
        line = "%-44s median %7.1f ms   p90 %7.1f ms" % (label, statistics.median(ms),
                                                          percentile(ms, 0.9))
        if target:
            line += "   (target %d ms)" % target
        print(line)

    print("client_bench: %d runs against the demo server on 127.0.0.1" % args.runs)
    row("process start -> sign-in window drawn", to_sign_in, 300)
    row("  of which network calls (probe, update query)", net_start)
    row("sign-in click -> main window drawn", to_main, 200)
    row("  of which network calls (probe, sign-in, notice)", net_click)
    print("%-44s median %7.1f MiB   max %7.1f MiB" % (
        "resident memory, signed in (client process)", statistics.median(memory) / 1024,
        max(memory) / 1024))


if __name__ == "__main__":
    main()
