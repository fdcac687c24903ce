#!/usr/bin/env python3
"""Starts the demo courseware server on 127.0.0.1: the HTTP API, pages, book
packages, the update server's query and the push service.

    python3 tools/demo-server/server.py [--http-port 18080] [--push-port 8888]

Port 0 picks a free port. Once both services listen, the server prints
"http-port N", "push-port M" and "ready" on standard output. Commands on its
console: "logout USER" (id or name), "sessions", "push-stop", "push-start",
"offer VERSION", "quit".
"""

import argparse
import os
import shutil
import signal
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from velquin_demo.data import DemoData  # noqa: E402
from velquin_demo.http_api import CoursewareServer  # noqa: E402
from velquin_demo.packages import Packages  # noqa: E402
from velquin_demo.push import PushService  # noqa: E402
from velquin_demo.recording import Recorder, default_recorder  # noqa: E402

HOST = "127.0.0.1"


def parse_arguments(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description="Velquin demo courseware server")
    parser.add_argument("--http-port", type=int, default=18080)
    parser.add_argument("--push-port", type=int, default=8888)
    parser.add_argument("--data", default=os.path.join(here, "data"),
                        help="data folder (users, schools, books, notices, client versions)")
    parser.add_argument("--work", help="folder for rendered books and packages "
                                       "(default: a temporary folder removed at exit)")
    parser.add_argument("--book-recorder",
                        help="the book recorder program, or 'none' for packages of plain pages "
                             "(default: build/bin/book-recorder of the source tree, when built)")
    parser.add_argument("--package-cache",
                        help="folder that keeps recorded book packages across runs "
                             "(default: demo-packages next to the recorder's bin folder)")
    parser.add_argument("--public-host", default=HOST,
                        help="host name written into the addresses the server hands out")
    parser.add_argument("--ansi-encoding", default="gbk",
                        help="the clients' ANSI code page, in which passwords arrive")
    parser.add_argument("--offer-client", help="client version offered as the newest")
    parser.add_argument("--package-rate", type=int, default=512 * 1024,
                        help="bytes per second at which book packages are sent (0: no limit)")
    parser.add_argument("--quiet", action="store_true", help="no request log")
    parser.add_argument("--idle-timeout", type=float, default=30,
                        help="seconds after which an idle HTTP connection is closed")
    return parser.parse_args(argv)


def report(text):
    print(text, file=sys.stderr, flush=True)


def book_recording(options):
    """The recorder and the package cache, or (None, None) when book packages
    hold the plain pages."""
    program = options.book_recorder
    if program == "none":
        return None, None
    if program is None:
        program = default_recorder()
        if program is None:
            report("packages: no book recorder built (build/bin/book-recorder); book packages "
                   "hold the plain pages, which do not open offline")
            return None, None
    elif not os.access(program, os.X_OK):
        report(f"packages: book recorder {program} cannot be run; book packages hold the "
               "plain pages, which do not open offline")
        return None, None
    cache = options.package_cache or os.path.join(
        os.path.dirname(os.path.dirname(os.path.abspath(program))), "demo-packages")
    return Recorder(program), cache


def console(push, data):
    for line in sys.stdin:
        words = line.split(maxsplit=1)
        if not words:
            continue
        command, argument = words[0], (words[1].strip() if len(words) > 1 else "")
        if command == "logout" and argument:
            print(f"logout sent to {push.logout(argument)} session(s)", flush=True)
        elif command == "sessions":
            for user in push.connected_users():
                print(f"{user['userId']} {user['name']}", flush=True)
        elif command == "push-stop":
            print(f"push service stopped, {push.stop()} session(s) closed", flush=True)
        elif command == "push-start":
            print("push service started" if push.restart() else "push service runs", flush=True)
        elif command == "offer" and argument:
            try:
                data.offer_client(argument)
                print(f"offering client {argument}", flush=True)
            except ValueError as error:
                print(error, flush=True)
        elif command == "quit":
            os.kill(os.getpid(), signal.SIGTERM)
            return
        else:
            print("commands: logout USER | sessions | push-stop | push-start | offer VERSION | quit",
                  flush=True)


def main(argv):
    options = parse_arguments(argv)
    data = DemoData(options.data)
    if options.offer_client:
        data.offer_client(options.offer_client)
    work = options.work or tempfile.mkdtemp(prefix="velquin-demo-")
    log = (lambda text: None) if options.quiet else (lambda text: print(text, file=sys.stderr))

    packages = Packages(data, work, *book_recording(options), log=report)
    push = PushService(HOST, options.push_port, options.ansi_encoding, log)
    http = CoursewareServer((HOST, options.http_port), data, packages, push, options)
    push.start()
    threading.Thread(target=http.serve_forever, daemon=True).start()

    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())
    print(f"http-port {http.server_address[1]}", flush=True)
    print(f"push-port {push.port}", flush=True)
    print("ready", flush=True)
    threading.Thread(target=console, args=(push, data), daemon=True).start()
    try:
        stop.wait()
    finally:
        http.shutdown()
        push.close()
        packages.close()
        if not options.work:
            shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
