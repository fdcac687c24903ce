"""The aria2 of a program folder: the client's (Resources/plugins) and the
updater's (Resources/plugins1). Found by the folder their command line names,
since other runs may have aria2 processes of their own on the machine."""

import json
import os
import secrets
import subprocess
import urllib.request

from .processes import processes
from .waits import wait_for

CLIENT = "plugins"
UPDATER = "plugins1"


def binary_folder(folder, engine=CLIENT):
    return folder.file("Resources", engine, "binary")


def settings(folder, engine=CLIENT):
    """aria2.conf of the engine as a dictionary."""
    values = {}
    with open(os.path.join(binary_folder(folder, engine), "aria2.conf"), encoding="utf-8") as f:
        for line in f:
            key, _, value = line.strip().partition("=")
            values[key] = value
    return values


def processes_of(folder, engine=CLIENT):
    """Pids of the aria2c.exe processes started from the engine's folder of
    this program folder."""
    marker = (binary_folder(folder, engine) + os.sep).encode()
    found = []
    for pid in processes("aria2c.exe", folder.path):
        try:
            with open("/proc/%d/cmdline" % pid, "rb") as f:
                if marker in f.read():
                    found.append(pid)
        except OSError:
            pass
    return found


def call(folder, method, *params, engine=CLIENT, timeout=60, secret=None):
    """One JSON-RPC call to the engine's aria2 (port and, unless given, secret
    from its aria2.conf); raises OSError while none answers."""
    conf = settings(folder, engine)
    token = "token:" + (secret or conf["rpc-secret"])
    body = json.dumps({"jsonrpc": "2.0", "id": "t", "method": method,
                       "params": [token, *params]}).encode()
    request = urllib.request.Request("http://127.0.0.1:%s/jsonrpc" % conf["rpc-listen-port"], body,
                                     {"Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=timeout) as reply:
        return json.load(reply)["result"]


def answers(folder, engine=CLIENT, secret=None):
    """aria2's version while it answers, else None (also while aria2.conf
    has no secret yet: the engine adds it at its first start)."""
    try:
        return call(folder, "aria2.getVersion", engine=engine, secret=secret)
    except (OSError, KeyError):
        return None


class Aria2:
    """The engine's aria2 started by the test as the engine starts it from the
    program folder; ended with the test. The shipped aria2.conf has no secret
    until the engine's first start adds one, so this aria2 is given one of the
    test's own."""

    def __init__(self, folder, engine=CLIENT):
        self.folder, self.engine = folder, engine
        self.secret = secrets.token_hex(24)
        binary = binary_folder(folder, engine)
        self.process = subprocess.Popen(
            [os.path.join(binary, "aria2c.exe"), "--enable-rpc=true",
             "--conf-path=" + os.path.join(binary, "aria2.conf"), "--rpc-secret=" + self.secret,
             "--dir=" + folder.file("KJ_DowndLoads")],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_for(lambda: answers(folder, engine, self.secret), what="the test's aria2")
        except AssertionError:
            self.stop()
            raise

    def call(self, method, *params):
        return call(self.folder, method, *params, engine=self.engine, secret=self.secret)

    def stop(self):
        self.process.kill()
        self.process.wait()
