"""A listener that another program holds on 127.0.0.1 under a user id of
the test's choice, recording what each connection to it sends
(tests/support/recording_listener.py): for tests that the engine sends
such a listener nothing. Changing to another user needs root, as the test
sandbox has."""

import subprocess
import sys
import threading

from . import paths

# The unprivileged user of Debian ("nobody"): another user of the computer.
ANOTHER_USER = 65534


class RecordingListener:
    def __init__(self, port, user):
        self.process = subprocess.Popen(
            [sys.executable, paths.RECORDING_LISTENER, str(port), str(user)],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        if self.process.stdout.readline() != "ready\n":
            self.process.kill()
            self.process.wait()
            raise AssertionError("the listener on port %d did not start" % port)
        self.lock = threading.Lock()
        self.sent = []
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.process.stdout:
            word, _, hexadecimal = line.rstrip("\n").partition(" ")
            if word == "connection":
                with self.lock:
                    self.sent.append(bytes.fromhex(hexadecimal))

    def connections(self):
        """What each connection that has ended so far sent."""
        with self.lock:
            return list(self.sent)

    def stop(self):
        """Ends the listener once the connections made so far have ended;
        what each of them sent."""
        if self.process.poll() is None:
            self.process.stdin.close()
            self.process.wait()
        self.reader.join()
        self.process.stdout.close()
        return self.connections()
