"""The demo data: users, schools, editions with their books, notices and
client versions, read from the data folder. Registrations and school changes
live in memory for the run of the server."""

import json
import os
import threading


def _load(folder, name):
    with open(os.path.join(folder, name), encoding="utf-8") as f:
        return json.load(f)


def version_key(text):
    """Orders version texts such as 1.0.10 after 1.0.9."""
    parts = []
    for piece in text.split("."):
        parts.append((0, int(piece), "") if piece.isdigit() else (1, 0, piece))
    return parts


class DemoData:
    def __init__(self, folder):
        self.folder = folder
        self.users = _load(folder, "users.json")
        self.schools = {s["id"]: s for s in _load(folder, "schools.json")}
        self.editions = _load(folder, "editions.json")
        self.notices = _load(folder, "notices.json")
        client = _load(folder, "client.json")
        self.can_we_update = client["canWeUpdate"]
        self.client_versions = sorted(client["versions"], key=lambda v: version_key(v["version"]))
        self.latest_client = self.client_versions[0]["version"]
        self._lock = threading.Lock()

    def offer_client(self, version):
        """Makes version the newest client that the server offers."""
        if not any(v["version"] == version for v in self.client_versions):
            raise ValueError("unknown client version " + version)
        self.latest_client = version

    def set_book_version(self, name, version):
        """Publishes a newer version of a book; False for an unknown book."""
        book = self.book(name)
        if book is None or not version:
            return False
        book["version"] = version
        return True

    def find_user(self, name):
        with self._lock:
            return next((dict(u) for u in self.users if u["name"] == name), None)

    def user_by_id(self, user_id):
        with self._lock:
            return next((dict(u) for u in self.users if u["id"] == user_id), None)

    def register(self, name, password):
        """Adds a user; False when the name is taken or empty."""
        with self._lock:
            if not name or any(u["name"] == name for u in self.users):
                return False
            new_id = str(max(int(u["id"]) for u in self.users) + 1)
            self.users.append({"id": new_id, "name": name, "password": password, "school": "s1"})
            return True

    def set_school(self, user_id, school_id):
        with self._lock:
            if school_id not in self.schools:
                return False
            for u in self.users:
                if u["id"] == user_id:
                    u["school"] = school_id
                    return True
            return False

    def school(self, school_id):
        return self.schools.get(school_id) or self.schools["none"]

    def books(self, subject):
        edition = self.editions.get(subject)
        return edition["books"] if edition else []

    def book(self, name):
        return next((b for b in self.books(name[:2]) if b["name"] == name), None)

    def newest_client(self):
        return next(v for v in self.client_versions if v["version"] == self.latest_client)

    def client_version(self, version):
        return next((v for v in self.client_versions if v["version"] == version), None)
