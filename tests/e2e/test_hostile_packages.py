"""Packages made to reach outside the book's folder: links that together lead
up out of it, and a package address whose saved file name climbs out of the
download folder. The client must fail the unpack, tell the teacher, give the
book back to be fetched again, and leave the program folder and everything
beside it as they were."""

import hashlib
import os
import unittest

import e2e_support as e2e
import test_books

# What a run of the client itself changes in its program folder: downloads,
# the cache (compared on its own), the download list, the user record, the
# teacher's notice file and school picture, and aria2's session.
CHANGED_BY_A_RUN = ("KJ_DowndLoads", "MyCaChe", os.path.join("Resources", "Config", "config.dat"),
                    "userCfg.dat", "teacher_msg.dat",
                    os.path.join("Resources", "skins", "pictures", "teacher.jpg"),
                    os.path.join("Resources", "plugins", "binary", "aria2.session"))


def tree_digest(top, skip=()):
    """Every entry below top (links not followed) with its kind and content."""
    entries = {}
    for folder, folders, files in os.walk(top):
        for name in folders + files:
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, top)
            if any(relative == s or relative.startswith(s + os.sep) for s in skip):
                continue
            if os.path.islink(path):
                entries[relative] = "link " + os.readlink(path)
            elif os.path.isdir(path):
                entries[relative] = "folder"
            else:
                with open(path, "rb") as f:
                    entries[relative] = hashlib.sha256(f.read()).hexdigest()
    return entries


class HostilePackageTest(test_books.BookTestCase):
    def setUp(self):
        super().setUp()
        # The program folder one level down, so that what lies beside it is
        # the test's own: a neighbour's file and the file a climbing name reaches.
        self.folder.remove()
        self.folder = e2e.ProgramFolder("by", parent_name="beside")
        self.addCleanup(self.folder.remove)
        e2e.write_plain_user_record(self.folder, *e2e.TEACHER)
        self.beside = os.path.dirname(self.folder.path)
        with open(os.path.join(self.beside, "neighbour.txt"), "w") as f:
            f.write("a file beside the program folder\n")
        with open(os.path.join(self.beside, "by04.7z"), "w") as f:
            f.write("where ..\\..\\by04.7z leads from the download folder\n")
        os.makedirs(self.folder.file("MyCaChe", "book7"))
        with open(self.folder.file("MyCaChe", "book7", "index.html"), "w") as f:
            f.write("<html>another cached book</html>\n")

    def tearDown(self):
        for book in ("by03", "by04"):
            self.server.admin(f"/admin/package-fault?book={book}")

    def protected_trees(self):
        program = os.path.basename(self.folder.path)
        trees = tree_digest(self.beside, [os.path.join(program, s) for s in CHANGED_BY_A_RUN])
        trees.update({os.path.join("MyCaChe", path): held for path, held in
                      tree_digest(self.folder.file("MyCaChe"), ["book3", "book4"]).items()})
        return trees

    def assertUnchanged(self, before):
        after = self.protected_trees()
        changed = sorted(path for path in set(before) | set(after) if before.get(path) != after.get(path))
        self.assertEqual(changed, [], "changed, added or gone")

    def test_hostile_packages_fail_and_change_nothing_outside_the_book(self):
        self.server.admin("/admin/package-fault?book=by03&fault=links")
        self.server.admin("/admin/package-fault?book=by04&fault=backslash")
        self.open_main_window()
        # Taken once the client runs, as its first start adds aria2's secret to aria2.conf.
        before = self.protected_trees()
        for k in (3, 4):
            with self.subTest(book=k):
                self.download_fails_and_is_told(k)
                self.assertUnchanged(before)
                e2e.wait_no_window("notice")
        self.assertTrue(self.client.running())
        self.close_main_window()
        self.assertUnchanged(before)


if __name__ == "__main__":
    unittest.main()
