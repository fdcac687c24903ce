#!/usr/bin/env python3
"""Passes every connection it takes on 127.0.0.1:<port> on to
127.0.0.1:<target>, byte for byte both ways; a connection that the target
refuses is closed at once. Lets a test's own server stand where a program
trusts only a child of its own to listen (the download engine sends its
requests to no listener but the aria2 it started, so a test starts this in
aria2's place). Runs until it is ended.

usage: tcp_relay.py <port> <target port> [ignored arguments...]
"""
import socket
import sys
import threading


def pass_on(source, sink):
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            sink.sendall(data)
    except OSError:
        pass
    try:
        sink.shutdown(socket.SHUT_WR)
    except OSError:
        pass


def main():
    port, target = int(sys.argv[1]), int(sys.argv[2])
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(16)
    while True:
        client, _ = listener.accept()
        try:
            server = socket.create_connection(("127.0.0.1", target))
        except OSError:
            client.close()
            continue
        for source, sink in ((client, server), (server, client)):
            threading.Thread(target=pass_on, args=(source, sink), daemon=True).start()


if __name__ == "__main__":
    main()
