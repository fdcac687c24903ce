"""Each edition, chosen by the program folder's name, signs in with its own
subject and shows its own main window; a build with one edition fixed
(VELQUIN_FIXED_EDITION, see scripts/test.d/fixed-edition.sh) has that edition
in every folder."""

import os

from e2e_support import (BUILD_DIR, EDITION_FOLDERS, MAIN_WINDOW, TEACHER, ClientTestCase,
                         ProgramFolder, Client, click_control, screenshot, sign_in, wait_window)


def fixed_edition():
    """The edition the build under test fixes, or None when it derives it."""
    try:
        with open(os.path.join(BUILD_DIR, "CMakeCache.txt"), encoding="utf-8") as cache:
            for line in cache:
                if line.startswith("VELQUIN_FIXED_EDITION:"):
                    return line.split("=", 1)[1].strip() or None
    except FileNotFoundError:
        pass
    return None


class EditionTest(ClientTestCase):

    def test_each_edition_signs_in_with_its_subject_and_shows_its_skin(self):
        # A marker may stand anywhere in the path, also in a parent folder.
        cases = [("by", "by", None), ("hm", EDITION_FOLDERS["hm"], None),
                 ("dm", EDITION_FOLDERS["dm"], None), ("bd", "client", EDITION_FOLDERS["bd"]),
                 ("by", "HJSHUXUE", None)]
        fixed = fixed_edition()
        for code, name, parent in cases:
            code = fixed or code
            with self.subTest(folder=name, parent=parent):
                folder = ProgramFolder(name, parent_name=parent)
                self.addCleanup(folder.remove)
                client = Client(folder).start()
                self.clients.append(client)
                sign_in_window = wait_window("pSignIn")
                screenshot(sign_in_window, "e2e", "sign_in_%s_%s" % (code, name))
                logged = len(self.server.log())
                sign_in(sign_in_window, *TEACHER)
                main = wait_window("pMainUi")
                screenshot(main, "e2e", "main_%s_%s" % (code, name))
                self.assertIn("subject=" + code, self.server.log()[logged:])
                click_control(main, MAIN_WINDOW, "closebtn")
                self.assertEqual(client.wait_exit(30), 0)
