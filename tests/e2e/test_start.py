"""Start-up: single instance, stray download utilities, ComSpec, the update
offer and the start without a server."""

import os
import shutil
import subprocess
import tempfile

from e2e_support import (CONFIRM_BOX, ClientTestCase, SIGN_IN, TEACHER, click_control,
                         download_utilities,
                         install_recorder, read_records, screenshot, sign_in, visible_windows,
                         wait_for, wait_no_window, wait_window)


def process_alive(process):
    return process.poll() is None


class SingleInstanceTest(ClientTestCase):

    def test_a_second_start_brings_the_first_forward_and_exits_without_a_window(self):
        first = self.start_client()
        sign_in_window = wait_window("pSignIn")
        second = self.start_client()
        self.assertEqual(second.wait_exit(), 0)
        self.assertEqual(visible_windows("pSignIn"), [sign_in_window])
        self.assertTrue(first.running())
        click_control(sign_in_window, SIGN_IN, "closebtn")
        self.assertEqual(first.wait_exit(), 0)


class BrowserSubProcessTest(ClientTestCase):

    def test_a_browser_sub_process_returns_at_once_without_windows_or_aria2(self):
        client = self.start_client(args=["--type=renderer"])
        self.assertEqual(client.wait_exit(), 0)
        self.assertEqual(visible_windows("pSignIn"), [])
        self.assertEqual(download_utilities(self.folder), [])


class StrayDownloadUtilityTest(ClientTestCase):

    def test_only_processes_named_exactly_aria2c_exe_are_ended(self):
        folder = tempfile.mkdtemp(prefix="velquin-e2e-stray-")
        self.addCleanup(shutil.rmtree, folder, True)
        strays = {}
        for name in ("aria2c.exe", "Aria2c.exe", "aria2c.EXE", "aria2c"):
            program = os.path.join(folder, name)
            shutil.copy(shutil.which("sleep"), program)
            strays[name] = subprocess.Popen([program, "600"])
            self.addCleanup(strays[name].kill)
        client = self.start_client()
        wait_window("pSignIn")
        wait_for(lambda: not process_alive(strays["aria2c.exe"]), what="the stray aria2c.exe to end")
        for name in ("Aria2c.exe", "aria2c.EXE", "aria2c"):
            self.assertTrue(process_alive(strays[name]), name)
        click_control(visible_windows("pSignIn")[0], SIGN_IN, "closebtn")
        self.assertEqual(client.wait_exit(), 0)


class UpdateOfferTest(ClientTestCase):

    def setUp(self):
        super().setUp()
        self.records = install_recorder(self.folder, "Kelvary.exe", "kelvary-calls.json")

    def offer(self, server_version, local_version):
        self.server.admin("/admin/offer-client?version=" + server_version)
        self.addCleanup(self.server.admin, "/admin/offer-client?version=1.0.0")
        self.folder.write_client_version(local_version)

    def test_confirmed_update_starts_the_updater_and_quits_without_signing_in(self):
        self.offer("1.0.1", "1.0.0")
        client = self.start_client()
        box = wait_window("msgwnd2")
        screenshot(box, "e2e", "update_offer")
        self.assertEqual(visible_windows("pSignIn"), [])
        click_control(box, CONFIRM_BOX, "confirm_btn")
        self.assertEqual(client.wait_exit(), 0)
        self.assertEqual(visible_windows("pSignIn"), [])
        calls = wait_for(lambda: read_records(self.records), what="the updater's start")
        self.assertEqual(len(calls), 1)
        words = calls[0]["argv"]
        self.assertTrue(words[0].startswith("http://127.0.0.1:18080/client/"), words)
        self.assertTrue(words[0].endswith(".7z"), words)
        # The folder arrives as words split at its blanks (in the POSIX form
        # the platform hands native programs); joined, it is the program folder.
        self.assertEqual(" ".join(words[1:]), self.folder.path)
        self.assertEqual(calls[0]["cwd"], self.folder.path)

    def test_cancelled_update_goes_on_to_the_sign_in(self):
        self.offer("1.0.1", "1.0.0")
        client = self.start_client()
        click_control(wait_window("msgwnd2"), CONFIRM_BOX, "cancel_btn")
        sign_in_window = wait_window("pSignIn")
        click_control(sign_in_window, SIGN_IN, "closebtn")
        self.assertEqual(client.wait_exit(), 0)
        self.assertEqual(read_records(self.records), [])

    def test_no_offer_when_the_versions_compare_as_text_or_the_folder_differs(self):
        cases = [
            ("1.0.10 is older than 1.0.9 as text", "1.0.10", "1.0.9", None),
            ("started from another working folder", "1.0.1", "1.0.0", tempfile.gettempdir()),
        ]
        for label, server_version, local_version, cwd in cases:
            with self.subTest(label):
                self.offer(server_version, local_version)
                client = self.start_client(cwd=cwd)
                sign_in_window = wait_window("pSignIn")
                self.assertEqual(visible_windows("msgwnd2"), [])
                click_control(sign_in_window, SIGN_IN, "closebtn")
                self.assertEqual(client.wait_exit(), 0)
        self.assertEqual(read_records(self.records), [])


class ComSpecTest(ClientTestCase):

    def test_child_processes_inherit_comspec_naming_dummy_cmd_in_the_program_folder(self):
        client = self.start_client()
        sign_in_window = wait_window("pSignIn")
        aria2 = wait_for(lambda: download_utilities(self.folder), what="aria2 of this folder")[0]
        with open("/proc/%d/environ" % aria2, "rb") as environ:
            entries = environ.read().split(b"\0")
        variables = dict(entry.split(b"=", 1) for entry in entries if b"=" in entry)
        self.assertEqual(variables[b"ComSpec"].decode(),
                         "Z:" + self.folder.path.replace("/", "\\") + "\\dummy_cmd.exe")
        click_control(sign_in_window, SIGN_IN, "closebtn")
        self.assertEqual(client.wait_exit(), 0)


class OfflineStartTest(ClientTestCase):

    def test_without_a_server_the_sign_in_window_stays_and_closing_it_ends_the_program(self):
        self.server.stop()  # for the rest of the class; stopping again is harmless
        client = self.start_client()
        sign_in_window = wait_window("pSignIn")
        sign_in(sign_in_window, *TEACHER)
        toast = wait_window("notice")
        screenshot(toast, "e2e", "sign_in_offline_toast", passing=True)  # it closes itself
        wait_no_window("notice")
        self.assertEqual(visible_windows("pMainUi"), [])
        click_control(sign_in_window, SIGN_IN, "closebtn")
        self.assertEqual(client.wait_exit(), 0)
