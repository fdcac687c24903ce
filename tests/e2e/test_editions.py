"""Each edition, chosen by the program folder's name, signs in with its own
subject and shows its own main window."""

from e2e_support import (EDITION_FOLDERS, MAIN_WINDOW, TEACHER, ClientTestCase, ProgramFolder,
                         Client, click_control, screenshot, sign_in, wait_window)


class EditionTest(ClientTestCase):

    def test_each_edition_signs_in_with_its_subject_and_shows_its_skin(self):
        # A marker may stand anywhere in the path, also in a parent folder.
        cases = [("by", "by", None), ("hm", EDITION_FOLDERS["hm"], None),
                 ("dm", EDITION_FOLDERS["dm"], None), ("bd", "client", EDITION_FOLDERS["bd"]),
                 ("by", "HJSHUXUE", None)]
        for code, name, parent in cases:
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
                self.assertEqual(client.wait_exit(), 0)
