"""Book pages rendered from the book template, and the 7z packages of the books
(recorded browser data folders, or the plain page folders) and of the client
versions."""

import hashlib
import html
import json
import os
import re
import shutil
import string
import subprocess
import tempfile
import threading
import uuid

from .recording import RecordingError


class PackageError(RuntimeError):
    pass


def build_7z(source_folder, archive):
    """Packs the content of source_folder (not the folder itself) into a new
    7z archive."""
    # Named for the writer: servers sharing a package cache may pack at once,
    # also from process namespaces of their own, where process ids repeat.
    partial = f"{archive}.{uuid.uuid4().hex}.partial"
    command = ["7z", "a", "-t7z", "-bd", "-y", os.path.abspath(partial), "."]
    done = subprocess.run(command, cwd=source_folder, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT)
    if done.returncode != 0:
        if os.path.exists(partial):
            os.remove(partial)
        raise PackageError("7z failed: " + done.stdout.decode(errors="replace"))
    os.replace(partial, archive)


OFFLINE_LIST = "offline-files.js"  # written at rendering: the cache name and the book's files
WORKER_SCRIPT = "sw.js"
SUBSTITUTED = (".html", ".svg")


def origin_key(origin):
    """A folder name for an origin such as http://127.0.0.1:18080."""
    return re.sub(r"[^0-9A-Za-z.-]+", "_", origin.split("://", 1)[-1])


class Packages:
    """Book packages are recordings of the book's pages in a browser data
    folder when a recorder is given (kept in package_cache across runs, one
    per origin, book, template and recorder build), else the plain page
    folders (the book then opens only with a network)."""

    def __init__(self, data, work_folder, recorder=None, package_cache=None, log=print):
        self.data = data
        self.template = os.path.join(data.folder, "book-template")
        self.work_folder = work_folder
        self.books_folder = os.path.join(work_folder, "books")
        self.archives_folder = os.path.join(work_folder, "packages")
        os.makedirs(self.books_folder, exist_ok=True)
        os.makedirs(self.archives_folder, exist_ok=True)
        self.recorder = recorder
        self.package_cache = package_cache
        self.log = log
        self._lock = threading.Lock()
        self._recording = threading.Lock()  # one browser at a time
        self._pending = {}  # archive path -> Event set when its recording ended
        self._failed = set()  # recordings that failed in this run

    def book_folder(self, book):
        """The book's page folder, rendered on first use."""
        folder = os.path.join(self.books_folder, book["name"])
        with self._lock:
            if not os.path.isdir(folder):
                staging = folder + ".staging"
                shutil.rmtree(staging, ignore_errors=True)
                os.makedirs(staging)
                self._render(book, staging)
                os.replace(staging, folder)
        return folder

    def _render(self, book, folder):
        values = {k: html.escape(str(v)) for k, v in book.items()}
        files = []
        for entry in sorted(os.listdir(self.template)):
            with open(os.path.join(self.template, entry), "rb") as f:
                content = f.read()
            if entry.endswith(SUBSTITUTED):
                text = string.Template(content.decode("utf-8")).safe_substitute(values)
                content = text.encode("utf-8")
            with open(os.path.join(folder, entry), "wb") as f:
                f.write(content)
            if entry != WORKER_SCRIPT:
                files.append(entry)
        # "./" too: the folder's own address serves its index page.
        files = ["./"] + files + [OFFLINE_LIST]
        cache_name = f"book-{book['name']}-{book['version']}"
        with open(os.path.join(folder, OFFLINE_LIST), "w", encoding="utf-8") as f:
            f.write(f"var BOOK_CACHE = {json.dumps(cache_name)};\n"
                    f"var BOOK_FILES = {json.dumps(files)};\n")

    def book_archive(self, book, origin):
        """The book's 7z package for pages served at origin; a recording not
        made yet is made now (the caller waits)."""
        recorded = self._recorded_archive(book, origin)
        if recorded is not None and self._ensure_recorded(book, origin, recorded):
            return recorded
        return self._plain_archive(book)

    def client_archive(self, version):
        folder = os.path.join(self.data.folder, "client", version["folder"])
        return self._archive(folder, "velquin-" + version["version"] + ".7z")

    def close(self):
        if self.recorder is not None:
            self.recorder.close()

    def _recorded_archive(self, book, origin):
        """Where the book's recording is kept, or None without a recorder."""
        if self.recorder is None:
            return None
        digest = hashlib.sha256()
        digest.update(json.dumps(book, sort_keys=True).encode())
        digest.update(self.recorder.identity().encode())
        for entry in sorted(os.listdir(self.template)):
            digest.update(entry.encode() + b"\0")
            with open(os.path.join(self.template, entry), "rb") as f:
                digest.update(f.read())
        return os.path.join(self.package_cache, origin_key(origin),
                            f"{book['name']}-{digest.hexdigest()[:16]}.7z")

    def _ensure_recorded(self, book, origin, archive):
        """Records the book into archive unless that is done, or waits for the
        recording under way; False when the recording failed in this run."""
        with self._lock:
            pending = self._pending.get(archive)
            owner = (pending is None and archive not in self._failed
                     and not os.path.exists(archive))
            if owner:
                pending = self._pending[archive] = threading.Event()
        if owner:
            try:
                self._record(book, origin, archive)
            except (PackageError, RecordingError) as error:
                self.log(f"packages: {error}; {book['name']} is served with its plain pages, "
                         "which do not open offline")
                with self._lock:
                    self._failed.add(archive)
            finally:
                with self._lock:
                    del self._pending[archive]
                pending.set()
        elif pending is not None:
            pending.wait()
        return os.path.exists(archive)

    def _record(self, book, origin, archive):
        address = f"{origin}/books/{book['name']}/index.html?record=1"
        os.makedirs(os.path.dirname(archive), exist_ok=True)
        with self._recording:
            self.log(f"packages: recording {book['name']} from {address}")
            folder = tempfile.mkdtemp(prefix=book["name"] + "-", suffix=".recording",
                                      dir=self.work_folder)
            try:
                self.recorder.record(address, folder)
                build_7z(folder, archive)
            finally:
                shutil.rmtree(folder, ignore_errors=True)

    def _plain_archive(self, book):
        return self._archive(self.book_folder(book), book["name"] + ".7z")

    def _archive(self, folder, file_name):
        archive = os.path.join(self.archives_folder, file_name)
        with self._lock:
            if not os.path.exists(archive):
                build_7z(folder, archive)
        return archive
