"""The push service: a client connects, identifies its user with a 256-byte
login block and then only listens; the server can tell it to sign out."""

import json
import socket
import threading

LOGIN_BLOCK_SIZE = 256
LOGIN_SUFFIX = "_$$\n"
# A connection that does not send its login block within this time is closed,
# so idle connections cannot use up the service's threads.
LOGIN_TIMEOUT_SECONDS = 30


def parse_login_block(block, encoding):
    """The (userId, name) of a login block, or None when it is not one. The
    text ends at the first NUL; its values are in the client's ANSI code page
    and are not JSON-escaped, so they are cut out by position."""
    text = block.split(b"\0", 1)[0].decode(encoding, errors="replace")
    if not text.endswith(LOGIN_SUFFIX):
        return None
    text = text[: -len(LOGIN_SUFFIX)]
    head = '{"command":"login","msg":{"userId":"'
    middle = '","name":"'
    tail = '"}}'
    if not (text.startswith(head) and text.endswith(tail) and middle in text):
        return None
    body = text[len(head): -len(tail)]
    if middle not in body:  # a stray quote can make head, middle and tail overlap
        return None
    user_id, name = body.split(middle, 1)
    return user_id, name


class Session:
    def __init__(self, connection, address):
        self.connection = connection
        self.address = address
        self.user_id = None
        self.name = None
        self.send_lock = threading.Lock()

    def send(self, data):
        with self.send_lock:
            self.connection.sendall(data)


class PushService:
    login_timeout = LOGIN_TIMEOUT_SECONDS

    def __init__(self, host, port, encoding="gbk", log=None):
        self.host = host
        self.encoding = encoding
        self.log = log or (lambda text: None)
        self.listener = None
        self.port = port
        self._listen()
        self.sessions = []
        self.lock = threading.Lock()
        self.logins = 0
        self.changed = threading.Condition(self.lock)

    def _listen(self):
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind((self.host, self.port))
        self.listener.listen(16)
        self.port = self.listener.getsockname()[1]

    def start(self):
        threading.Thread(target=self._accept_loop, args=(self.listener,), daemon=True).start()

    def close(self):
        if self.listener is not None:
            self.listener.close()

    def stop(self):
        """Stops the service as a server going down would: no new connections,
        and every session is closed. Returns how many sessions were closed."""
        with self.lock:
            if self.listener is None:
                return 0
            listener, self.listener = self.listener, None
            sessions = list(self.sessions)
        listener.shutdown(socket.SHUT_RDWR)
        listener.close()
        for session in sessions:
            try:
                session.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
        self.log(f"push: stopped, {len(sessions)} session(s) closed")
        return len(sessions)

    def restart(self):
        """Takes connections again on the same port after stop."""
        with self.lock:
            if self.listener is not None:
                return False
        self._listen()
        self.start()
        self.log("push: started again")
        return True

    def _accept_loop(self, listener):
        while True:
            try:
                connection, address = listener.accept()
            except OSError:
                return
            self._start_session(Session(connection, address))

    def _start_session(self, session):
        try:
            threading.Thread(target=self._serve, args=(session,), daemon=True).start()
        except RuntimeError as error:  # no thread to be had now; later ones may be
            self.log(f"push: refused a connection, no thread for it ({error})")
            session.connection.close()

    def _serve(self, session):
        connection = session.connection
        try:
            connection.settimeout(self.login_timeout)
            block = b""
            while len(block) < LOGIN_BLOCK_SIZE:
                data = connection.recv(LOGIN_BLOCK_SIZE - len(block))
                if not data:
                    return
                block += data
            login = parse_login_block(block, self.encoding)
            if login is None:
                self.log("push: refused a connection without a login block")
                return
            session.user_id, session.name = login
            with self.lock:
                self.sessions.append(session)
                self.logins += 1
                self.changed.notify_all()
            connection.settimeout(None)  # a signed-in client only listens, for hours
            self.log(f"push: {session.name} ({session.user_id}) connected")
            # The client only listens; whatever it sends is ignored.
            while connection.recv(1024):
                pass
        except OSError:  # time-outs among them
            pass
        finally:
            with self.lock:
                if session in self.sessions:
                    self.sessions.remove(session)
                    self.changed.notify_all()
            connection.close()

    def connected_users(self):
        with self.lock:
            return [{"userId": s.user_id, "name": s.name} for s in self.sessions]

    def wait_for_logins(self, count, timeout):
        """Waits until count logins have arrived since the start."""
        with self.changed:
            return self.changed.wait_for(lambda: self.logins >= count, timeout)

    def logout(self, user):
        """Sends the sign-out command to every session of the user (matched by
        id or name); returns how many got it. An empty name matches nobody,
        not every session that lacks one."""
        if not user:
            return 0
        with self.lock:
            targets = [s for s in self.sessions if user in (s.user_id, s.name)]
        message = {"command": "logout",
                   "msg": {"userId": "", "reason": "signed in elsewhere"}}
        sent = 0
        for session in targets:
            message["msg"]["userId"] = session.user_id
            try:
                session.send(json.dumps(message, separators=(",", ":")).encode("utf-8"))
                sent += 1
            except OSError:
                pass
        self.log(f"push: logout sent to {sent} session(s) of {user}")
        return sent
