#!/usr/bin/env python3
"""Serves the files of one folder over HTTP on 127.0.0.1.

For tests, demos and benchmarks. Listens on the port given (0: any free
one) and prints the port as the first line of standard output. Answers
single byte ranges (download tools resume with them), can throttle every
response to a rate, and ends when its standard input closes, so a server
never outlives the program that started it.
"""
import argparse
import http.server
import mimetypes
import os
import sys
import threading
import time


class FileHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    root = "."
    rate = 0  # bytes per second; 0 sends at full speed

    def log_message(self, *args):
        pass

    def do_HEAD(self):
        self.respond(send_body=False)

    def do_GET(self):
        self.respond(send_body=True)

    def resolve(self):
        relative = self.path.split("?", 1)[0].lstrip("/")
        path = os.path.realpath(os.path.join(self.root, relative))
        root = os.path.realpath(self.root)
        if path != root and not path.startswith(root + os.sep):
            return None
        return path if os.path.isfile(path) else None

    def byte_range(self, size):
        """(start, end) of the request's single range, None for the whole file,
        or False for a range the file cannot satisfy."""
        header = self.headers.get("Range")
        if not header or not header.startswith("bytes=") or "," in header:
            return None
        first, _, last = header[len("bytes="):].partition("-")
        try:
            if first == "":
                start, end = max(size - int(last), 0), size - 1
            else:
                start = int(first)
                end = min(int(last), size - 1) if last else size - 1
        except ValueError:
            return None
        return (start, end) if start <= end and start < size else False

    def respond(self, send_body):
        path = self.resolve()
        if path is None:
            self.send_error(404)
            return
        size = os.path.getsize(path)
        span = self.byte_range(size)
        if span is False:
            self.send_response(416)
            self.send_header("Content-Range", "bytes */%d" % size)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        start, end = span if span else (0, size - 1)
        length = max(end - start + 1, 0)
        self.send_response(206 if span else 200)
        # Pages and pictures by their kind (browser tests), anything else as bytes.
        kind = mimetypes.guess_type(path)[0] or "application/octet-stream"
        self.send_header("Content-Type", kind)
        self.send_header("Accept-Ranges", "bytes")
        self.send_header("Content-Length", str(length))
        if span:
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, end, size))
        self.end_headers()
        if send_body and length:
            with open(path, "rb") as f:
                try:
                    self.send_file(f, start, length)
                except (BrokenPipeError, ConnectionResetError):
                    self.close_connection = True

    def send_file(self, f, offset, length):
        if not self.rate:
            self.wfile.flush()
            self.connection.sendfile(f, offset, length)
            return
        # Throttled: a slice every 50 ms.
        f.seek(offset)
        slice_size = max(self.rate // 20, 1)
        begin = time.monotonic()
        sent = 0
        while sent < length:
            data = f.read(min(slice_size, length - sent))
            if not data:
                break
            self.wfile.write(data)
            self.wfile.flush()
            sent += len(data)
            delay = begin + sent / self.rate - time.monotonic()
            if delay > 0:
                time.sleep(delay)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--root", required=True, help="folder whose files are served")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--rate", type=int, default=0, help="bytes per second per response")
    args = parser.parse_args()

    FileHandler.root = args.root
    FileHandler.rate = args.rate
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), FileHandler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(server.server_address[1], flush=True)
    try:
        sys.stdin.read()  # until the starter closes our input or ends
    except KeyboardInterrupt:
        pass
    server.shutdown()


if __name__ == "__main__":
    main()
