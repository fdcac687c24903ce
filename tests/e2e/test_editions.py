"""Each edition, chosen by the program folder's name, signs in with its own
subject and shows its own main window: the skin of the edition, told by its
header's colour. A build with one edition fixed (VELQUIN_FIXED_EDITION, see
scripts/test.d/fixed-edition.sh) has that edition in every folder."""

import os

from e2e_support import (BUILD_DIR, EDITION_FOLDERS, MAIN_WINDOW, TEACHER, Client, ClientTestCase,
                         ProgramFolder, capture, click_control, screenshot, sign_in, skins,
                         wait_window)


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


def header_share(window, code, name):
    """The share of the main window's header that shows the colour of the
    edition's skin (mainui_<code>.xml)."""
    skin = "mainui_%s.xml" % code
    left, top, right, bottom = skins.rectangle(skin, "header")
    region = (left, top, right - left, bottom - top)
    path = capture.screenshot_path("e2e", name + "_header")
    counted = capture.capture(window, path, skins.colour(skin, "header"), region) or 0
    return counted / (region[2] * region[3])


class EditionTest(ClientTestCase):

    def test_each_edition_signs_in_with_its_subject_and_shows_its_skin(self):
        # A marker may stand anywhere in the path, also in a parent folder.
        cases = [("by", "by", None), ("hm", EDITION_FOLDERS["hm"], None),
                 ("dm", EDITION_FOLDERS["dm"], None), ("bd", "client", EDITION_FOLDERS["bd"]),
                 ("by", "HJSHUXUE", None)]
        fixed = fixed_edition()
        # The editions' skins differ in that colour, so it tells them apart.
        self.assertEqual(len({skins.colour("mainui_%s.xml" % code, "header")
                              for code in EDITION_FOLDERS}), len(EDITION_FOLDERS))
        for code, name, parent in cases:
            code = fixed or code
            with self.subTest(folder=name, parent=parent):
                folder = ProgramFolder(name, parent_name=parent)
                self.addCleanup(folder.remove)
                client = Client(folder).start()
                try:
                    sign_in_window = wait_window("pSignIn")
                    screenshot(sign_in_window, "e2e", "sign_in_%s_%s" % (code, name))
                    logged = len(self.server.log())
                    sign_in(sign_in_window, *TEACHER)
                    main = wait_window("pMainUi")
                    shot = "main_%s_%s" % (code, name)
                    screenshot(main, "e2e", shot)
                    self.assertIn("subject=" + code, self.server.log()[logged:])
                    self.assertGreater(header_share(main, code, shot), 0.5)
                    click_control(main, MAIN_WINDOW, "closebtn")
                    self.assertEqual(client.wait_exit(), 0)
                finally:
                    client.stop()
