"""Book pages rendered from the book template, and 7z packages built from the
rendered page folders (and from the client version folders) with 7z."""

import html
import os
import shutil
import string
import subprocess
import threading


class PackageError(RuntimeError):
    pass


def build_7z(source_folder, archive):
    """Packs the content of source_folder (not the folder itself) into a new
    7z archive."""
    partial = archive + ".partial"
    if os.path.exists(partial):
        os.remove(partial)
    command = ["7z", "a", "-t7z", "-bd", "-y", os.path.abspath(partial), "."]
    done = subprocess.run(command, cwd=source_folder, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT)
    if done.returncode != 0:
        raise PackageError("7z failed: " + done.stdout.decode(errors="replace"))
    os.replace(partial, archive)


class Packages:
    def __init__(self, data, work_folder):
        self.data = data
        self.template = os.path.join(data.folder, "book-template")
        self.books_folder = os.path.join(work_folder, "books")
        self.archives_folder = os.path.join(work_folder, "packages")
        os.makedirs(self.books_folder, exist_ok=True)
        os.makedirs(self.archives_folder, exist_ok=True)
        self._lock = threading.Lock()

    def book_folder(self, book):
        """The book's page folder, rendered on first use."""
        folder = os.path.join(self.books_folder, book["name"])
        with self._lock:
            if not os.path.isdir(folder):
                staging = folder + ".staging"
                shutil.rmtree(staging, ignore_errors=True)
                os.makedirs(staging)
                values = {k: html.escape(str(v)) for k, v in book.items()}
                for entry in sorted(os.listdir(self.template)):
                    with open(os.path.join(self.template, entry), encoding="utf-8") as f:
                        text = f.read()
                    if entry.endswith(".html"):
                        text = string.Template(text).safe_substitute(values)
                    with open(os.path.join(staging, entry), "w", encoding="utf-8") as f:
                        f.write(text)
                os.replace(staging, folder)
        return folder

    def book_archive(self, book):
        """The book's 7z package, built on first use."""
        folder = self.book_folder(book)
        return self._archive(folder, book["name"] + ".7z")

    def client_archive(self, version):
        folder = os.path.join(self.data.folder, "client", version["folder"])
        return self._archive(folder, "velquin-" + version["version"] + ".7z")

    def _archive(self, folder, file_name):
        archive = os.path.join(self.archives_folder, file_name)
        with self._lock:
            if not os.path.exists(archive):
                build_7z(folder, archive)
        return archive
