"""An HTTP proxy on 127.0.0.1 as a school runs one for every account: it
forwards each request it is given to the address the request names and
passes the answer back, and keeps the address of every request, so a test
can tell which of a program's requests went through a proxy."""

import http.client
import http.server
import threading
import urllib.parse

from .servers import serve_promptly

# Headers of one connection, never passed on.
HOP_BY_HOP = {"connection", "keep-alive", "proxy-connection", "proxy-authorization",
              "transfer-encoding", "te", "trailer", "upgrade"}


class ForwardingProxy:
    def __init__(self):
        self.lock = threading.Lock()
        self.targets = []
        proxy = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def forward(self):
                target = urllib.parse.urlsplit(self.path)
                with proxy.lock:
                    proxy.targets.append(self.path)
                length = int(self.headers.get("Content-Length") or 0)
                body = self.rfile.read(length) if length else None
                headers = {name: value for name, value in self.headers.items()
                           if name.lower() not in HOP_BY_HOP}
                path = target.path + ("?" + target.query if target.query else "")
                upstream = http.client.HTTPConnection(target.hostname, target.port or 80,
                                                      timeout=120)
                try:
                    upstream.request(self.command, path or "/", body=body, headers=headers)
                    answer = upstream.getresponse()
                    self.send_response(answer.status, answer.reason)
                    for name, value in answer.getheaders():
                        if name.lower() not in HOP_BY_HOP:
                            self.send_header(name, value)
                    # The answer's end is the connection's: the body streams
                    # through, whatever its size.
                    self.send_header("Connection", "close")
                    self.end_headers()
                    while True:
                        chunk = answer.read(65536)
                        if not chunk:
                            break
                        self.wfile.write(chunk)
                except OSError:
                    pass
                finally:
                    upstream.close()
                    self.close_connection = True

            do_GET = do_POST = do_HEAD = forward

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.server.daemon_threads = True
        self.url = "http://127.0.0.1:%d" % self.server.server_address[1]
        threading.Thread(target=serve_promptly, args=(self.server,), daemon=True).start()

    def requested(self):
        """The address of every request so far, in order."""
        with self.lock:
            return list(self.targets)

    def requested_at(self, port):
        """The addresses of the requests so far for 127.0.0.1:port."""
        return [url for url in self.requested()
                if urllib.parse.urlsplit(url).netloc == "127.0.0.1:%d" % port]

    def stop(self):
        self.server.shutdown()
        self.server.server_close()
