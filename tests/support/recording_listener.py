#!/usr/bin/env python3
"""Holds a port on 127.0.0.1 as another program would, under the user id
given (started as root, it takes that id before it binds), and records what
each connection to it sends: for tests that a program sends such a listener
nothing.

usage: recording_listener.py <port> <user id>

Prints "ready" once it listens, then, as each connection ends, a line
"connection <what it sent, in hexadecimal>" (nothing after the word when
it sent nothing). It answers nothing and closes a connection once its first
bytes are in, so that a client waiting for an answer fails at once. Ends
when its standard input closes, after the connections already made.
"""
import os
import select
import socket
import sys
import threading

lock = threading.Lock()


def record(connection):
    connection.settimeout(10)
    try:
        sent = connection.recv(65536)
    except OSError:
        sent = b""
    connection.close()
    with lock:
        print("connection", sent.hex(), flush=True)


def main():
    port, user = int(sys.argv[1]), int(sys.argv[2])
    if user != os.getuid():
        os.setgroups([])
        os.setgid(user)
        os.setuid(user)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    # Taken also while connections of an earlier holder linger in TIME_WAIT.
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(64)
    print("ready", flush=True)
    workers = []
    while True:
        readable, _, _ = select.select([listener, sys.stdin], [], [])
        if sys.stdin in readable and not sys.stdin.read(1):
            break
        if listener in readable:
            workers.append(threading.Thread(target=record, args=(listener.accept()[0],)))
            workers[-1].start()
    # The connections made before the end that are not taken yet.
    listener.setblocking(False)
    while True:
        try:
            workers.append(threading.Thread(target=record, args=(listener.accept()[0],)))
        except BlockingIOError:
            break
        workers[-1].start()
    for worker in workers:
        worker.join()


if __name__ == "__main__":
    main()
