#!/usr/bin/env python3
"""Holds a port on 127.0.0.1 as another program would, under the user id
given (started as root, it takes that id before it binds), and records what
each connection to it sends: for tests that a program sends such a listener
nothing.

usage: recording_listener.py <port> <user id> [address [bound]]

The address is 127.0.0.1 unless given: 0.0.0.0 takes every IPv4 address,
:: and ::ffff:0.0.0.0 every address, IPv4 ones too. With "bound" the socket
only holds the address, bound without ever listening (as a program that is
about to listen would hold it), and records nothing.

Prints "ready" once it listens, then, as each connection ends, a line
"connection <what it sent, in hexadecimal>" (nothing after the word when
it sent nothing). It answers nothing and closes a connection once its first
bytes are in, so that a client waiting for an answer fails at once. Ends
when its standard input closes, after the connections already made.
"""
import errno
import os
import select
import socket
import struct
import sys
import threading
import time

lock = threading.Lock()


def record(connection):
    connection.settimeout(10)
    try:
        sent = connection.recv(65536)
    except OSError:
        sent = b""
    # Closed at once, so that the port is not left in TIME_WAIT.
    connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    connection.close()
    with lock:
        print("connection", sent.hex(), flush=True)


def main():
    port, user = int(sys.argv[1]), int(sys.argv[2])
    address = sys.argv[3] if len(sys.argv) > 3 else "127.0.0.1"
    bound_only = len(sys.argv) > 4 and sys.argv[4] == "bound"
    if user != os.getuid():
        os.setgroups([])
        os.setgid(user)
        os.setuid(user)
    ipv6 = ":" in address
    listener = socket.socket(socket.AF_INET6 if ipv6 else socket.AF_INET, socket.SOCK_STREAM)
    if ipv6:
        listener.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 0)
    if bound_only:
        # Without SO_REUSEADDR no other socket may bind the address; nor may
        # this one while earlier connections linger there in TIME_WAIT, for
        # up to a minute.
        deadline = time.monotonic() + 120
        while True:
            try:
                listener.bind((address, port))
                break
            except OSError as error:
                if error.errno != errno.EADDRINUSE or time.monotonic() > deadline:
                    raise
                time.sleep(0.1)
        print("ready", flush=True)
        sys.stdin.read()
        return
    # Taken also while connections of an earlier holder linger in TIME_WAIT.
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind((address, port))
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
