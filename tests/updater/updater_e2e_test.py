"""The updater end to end: real program folders under Xvfb, the demo
server's update service, real aria2 on the updater's port 10087, real clicks."""

import os
import random
import shutil
import socket
import struct
import subprocess
import tempfile
import unittest

from updater_e2e_support import (ANOTHER_USER, CLOSE_BUTTON, ClientAria2, DEMO_BASE, DEMO_PORT,
                                 DemoServer, DisplayTestCase, FileServer, ForwardingProxy,
                                 HANG_GUARD, HeldBackFileServer,
                                 PROGRESS_BAR, ProgramFolder, RecordingListener, SCREENSHOTS,
                                 UpdaterAria2Watch, answer_box, capture, click, confirm_box,
                                 find_windows, pack_7z, run_tool, start_updater, tree_digest,
                                 updater_aria2, visible_titles, wait_for, wait_for_updater_end,
                                 wait_for_window)
from velquin_e2e.planted_links import (HARD_LINK, SYMLINK_TO_FILE, SYMLINK_TO_MISSING_FILE,
                                       PlantedLink, plain_file_size)

UPDATE_TITLE = "更新进度"


class UpdaterTestCase(DisplayTestCase):
    def setUp(self):
        self.servers = []
        self.addCleanup(self.stop_servers)

    def stop_servers(self):
        for server in self.servers:
            server.stop()

    def demo_server(self, offer="1.0.1"):
        server = DemoServer(offer)
        self.servers.append(server)
        return server

    def file_server(self, root, rate=0):
        server = FileServer(root, rate)
        self.servers.append(server)
        return server

    def program_folder(self, name="Velquin", real_client=False):
        # Removing the folder ends what still runs from it.
        folder = ProgramFolder(name, real_client)
        self.addCleanup(folder.remove)
        return folder

    def assert_no_aria2_left(self, folder):
        wait_for(lambda: not updater_aria2(folder), what="the updater's aria2 to end")

    def assert_old_client_kept(self, folder):
        self.assertEqual(folder.read("version.txt"), "Velquin 1.0.0\n")
        self.assertFalse(os.path.exists(folder.file("Resources", "whatsnew.txt")))
        self.assertIsNone(folder.version_record())


class WholeUpdateTest(UpdaterTestCase):
    def run_update(self, folder_name):
        server = self.demo_server()
        folder = self.program_folder(folder_name)
        running = folder.start_client()
        offer = server.offer_for("1.0.0")

        start_updater(folder, offer["path"] + " " + folder.windows)
        try:
            wait_for(lambda: running.poll() is not None, what="the running client to be stopped")
        except AssertionError as failure:
            raise AssertionError("%s; windows shown: %s; %s" % (
                failure, visible_titles(), folder.stacks("Kelvary.exe"))) from None
        wait_for_updater_end(folder)

        self.assertEqual(folder.read("version.txt"), "Velquin 1.0.1\n")
        self.assertIn("1.0.1", folder.read("Resources", "whatsnew.txt"))
        self.assertEqual(folder.archives(), [])
        path, version, size, updates = folder.version_record()
        self.assertEqual((path, version, size, updates),
                         (offer["path"], "1.0.1", offer["size"], offer["updates"]))
        # The new client runs from the client folder, and 1.0.1 is offered nothing more.
        wait_for(lambda: folder.client_starts() == [folder.path] * 2, what="the client's restart")
        self.assertEqual(server.post("/prepare/tarskmanager!getClientUpdate.action?clientVer="
                                     + version), "null")
        self.assert_no_aria2_left(folder)
        # Nothing was made beside the client folder.
        self.assertEqual(os.listdir(folder.root), [folder_name])

    def test_update_installs_and_restarts_the_client(self):
        self.run_update("Velquin")

    def test_client_folder_with_double_blank_and_chinese(self):
        self.run_update("课件  客户端 程序")

    def test_client_folder_with_characters_outside_the_code_page(self):
        self.run_update("客户端 한글 Velquin")


class ClientOffersTheUpdateTest(UpdaterTestCase):
    def test_confirmed_offer_installs_and_the_new_client_offers_nothing(self):
        self.demo_server()
        folder = self.program_folder("课件  客户端", real_client=True)
        client = subprocess.Popen([folder.file("Velquin.exe")], cwd=folder.path,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        confirm_box()  # the client's update box, answered with a real click
        self.assertEqual(client.wait(HANG_GUARD), 0)
        wait_for(lambda: folder.version_record() is not None, what="the installed version")
        wait_for_updater_end(folder)
        self.assertEqual(folder.read("version.txt"), "Velquin 1.0.1\n")
        self.assertEqual(folder.version_record()[1], "1.0.1")
        # The restarted client asks again, is offered nothing and goes on to its sign-in.
        wait_for_window("pSignIn")
        self.assertEqual(find_windows("msgwnd2"), [])


# The updater's record files and their sizes.
RECORD_SIZES = {"config.dat": 260, "clientVer.dat": 630}


class RecordFilePipeTest(UpdaterTestCase):
    """A pipe planted at the name of a file the updater reads must not hang
    it: the file counts as unreadable and the update goes on; its save then
    puts the record in the pipe's place."""

    def test_a_pipe_at_a_record_file_s_name_does_not_stop_the_update(self):
        for name in ("config.dat", "clientVer.dat"):
            with self.subTest(name):
                server = self.demo_server()
                try:
                    folder = self.program_folder()
                    os.mkfifo(folder.file(name))
                    offer = server.offer_for("1.0.0")
                    start_updater(folder, offer["path"] + " " + folder.windows)
                    wait_for_updater_end(folder)
                    self.assertEqual(folder.read("version.txt"), "Velquin 1.0.1\n")
                    wait_for(lambda: folder.client_starts() == [folder.path], 10,
                             "the client's restart")
                    self.assertEqual(plain_file_size(folder.file(name)), RECORD_SIZES[name])
                    self.assert_no_aria2_left(folder)
                finally:
                    self.servers.remove(server)
                    server.stop()


class RecordFileLinkTest(UpdaterTestCase):
    """Links that another user of a shared program folder plants at the
    updater's records, or at the names their saves write first: the update
    saves each record as a file of its own and writes nothing through a link."""

    def test_saves_replace_links_and_never_write_through_them(self):
        server = self.demo_server()
        folder = self.program_folder()
        elsewhere = tempfile.mkdtemp(prefix="vq-elsewhere-")
        self.addCleanup(shutil.rmtree, elsewhere)
        links = [PlantedLink(folder.file(at), kind, elsewhere) for at, kind in (
            ("config.dat", SYMLINK_TO_FILE),
            ("clientVer.dat", HARD_LINK),
            ("config.dat.tmp", SYMLINK_TO_MISSING_FILE),
            ("clientVer.dat.tmp", SYMLINK_TO_FILE),
        )]
        offer = server.offer_for("1.0.0")
        start_updater(folder, offer["path"] + " " + folder.windows)
        wait_for_updater_end(folder)
        self.assertEqual(folder.read("version.txt"), "Velquin 1.0.1\n")
        for link in links:
            self.assertTrue(link.target_untouched(), link.at)
        for name, size in RECORD_SIZES.items():
            self.assertEqual(plain_file_size(folder.file(name)), size, name)
            # The link at the temporary's name went, as a crash's leftover does.
            self.assertFalse(os.path.lexists(folder.file(name + ".tmp")), name)
        self.assert_no_aria2_left(folder)


class RefusedCommandLineTest(UpdaterTestCase):
    def test_malformed_command_line_shows_the_box_and_ends_with_0(self):
        folder = self.program_folder()
        for words in ([], ["http://127.0.0.1:18080/client/velquin-1.0.1.zip", folder.windows],
                      ["http://127.0.0.1:18080/client/velquin-1.0.1.7z"]):
            updater = subprocess.Popen([folder.file("Kelvary.exe")] + words, cwd=folder.path)
            confirm_box()
            self.assertEqual(updater.wait(HANG_GUARD), 0)
            self.assertEqual(updater_aria2(folder), [])
            self.assertFalse(os.path.exists(folder.file("config.dat")))


class FailedDownloadTest(UpdaterTestCase):
    def test_package_not_found_shows_the_network_box(self):
        self.demo_server()
        folder = self.program_folder()
        start_updater(folder, DEMO_BASE + "/client/velquin-9.9.9.7z " + folder.windows)
        confirm_box()
        wait_for_updater_end(folder)
        self.assert_old_client_kept(folder)
        self.assertEqual(folder.client_starts(), [])  # no restart on this path
        self.assert_no_aria2_left(folder)
        folder.start_client()  # the installed client still starts
        wait_for(lambda: folder.client_starts() == [folder.path], what="the client")

    def test_package_that_never_answers_keeps_polling_until_the_window_is_closed(self):
        self.demo_server()
        silent = socket.socket()
        silent.bind(("127.0.0.1", 0))
        silent.listen(8)
        self.addCleanup(silent.close)
        folder = self.program_folder()
        url = "http://127.0.0.1:%d/client/velquin-1.0.1.7z" % silent.getsockname()[1]
        start_updater(folder, url + " " + folder.windows)
        window = wait_for_window(UPDATE_TITLE)
        wait_for(lambda: os.path.exists(folder.file("config.dat")), what="the hand-over")
        gid = folder.read("config.dat", mode="rb").rstrip(b"\0")
        self.assertNotIn(gid, (b"", b"error"))
        click(window, *CLOSE_BUTTON)
        wait_for_updater_end(folder)
        self.assert_old_client_kept(folder)
        self.assert_no_aria2_left(folder)

    def test_update_server_down_shows_the_network_box(self):
        folder = self.program_folder()
        start_updater(folder, DEMO_BASE + "/client/velquin-1.0.1.7z " + folder.windows)
        confirm_box()
        wait_for_updater_end(folder)
        self.assertEqual(find_windows(UPDATE_TITLE), [])
        self.assert_old_client_kept(folder)
        self.assert_no_aria2_left(folder)

    def test_aria2_that_cannot_start_ends_with_the_connection_box(self):
        self.demo_server()
        folder = self.program_folder()
        os.remove(folder.file("Resources", "plugins1", "binary", "aria2c.exe"))
        start_updater(folder, DEMO_BASE + "/client/velquin-1.0.1.7z " + folder.windows)
        # The engine's own box first (one button), then the connection box.
        answer_box("错误", 358, 168)
        confirm_box()
        wait_for_updater_end(folder)
        self.assertEqual(folder.read("config.dat", mode="rb"), b"error" + b"\0" * 255)
        self.assert_old_client_kept(folder)
        self.assertEqual(updater_aria2(folder), [])

    def test_a_port_held_by_a_listener_the_engine_did_not_start_gets_nothing(self):
        # Another user's listener, or one of this user's: the engine shows its
        # box and starts no aria2, the hand-over fails with the connection
        # box, and the listener gets nothing of any request.
        self.demo_server()
        for user in (ANOTHER_USER, os.getuid()):
            with self.subTest(user=user):
                folder = self.program_folder()
                listener = RecordingListener(10087, user)
                self.addCleanup(listener.stop)
                start_updater(folder, DEMO_BASE + "/client/velquin-1.0.1.7z " + folder.windows)
                answer_box("错误", 358, 168)
                self.assertEqual(updater_aria2(folder), [])
                confirm_box()
                wait_for_updater_end(folder)
                self.assertEqual(folder.read("config.dat", mode="rb"), b"error" + b"\0" * 255)
                self.assert_old_client_kept(folder)
                sent = listener.stop()
                self.assertTrue(sent, "the updater never tried the port")
                self.assertEqual(sent, [b""] * len(sent))


class SchoolProxyTest(UpdaterTestCase):
    def test_the_engine_talks_to_aria2_directly_and_the_package_comes_through_the_proxy(self):
        # A school's proxy for every account, with no_proxy=localhost, which
        # does not cover 127.0.0.1: aria2 fetches the package through it, as
        # a teacher behind it relies on; the engine's requests to aria2,
        # which carry its secret, never go there.
        server = self.demo_server()
        folder = self.program_folder()
        proxy = ForwardingProxy()
        self.addCleanup(proxy.stop)
        offer = server.offer_for("1.0.0")
        start_updater(folder, offer["path"] + " " + folder.windows,
                      env={"http_proxy": proxy.url, "no_proxy": "localhost,.school.lan"})
        wait_for_updater_end(folder)
        self.assertEqual(folder.read("version.txt"), "Velquin 1.0.1\n")
        self.assertIn(offer["path"], proxy.requested_at(DEMO_PORT))
        self.assertEqual(proxy.requested_at(10087), [])


class RefusedPackageTest(UpdaterTestCase):
    """Packages that must not install: the client folder, what lies outside
    it and the recorded version stay as they were; the old client restarts."""

    def test_damaged_and_escaping_packages_change_nothing(self):
        self.demo_server()
        packages = tempfile.mkdtemp(prefix="vq-packages-")
        self.addCleanup(shutil.rmtree, packages, True)
        source = os.path.join(packages, "source", "client")
        os.makedirs(source)
        with open(os.path.join(source, "version.txt"), "w") as f:
            f.write("Velquin 6.6.6\n")
        with open(os.path.join(source, "payload.bin"), "wb") as f:
            f.write(random.Random(7).randbytes(200000))
        with open(os.path.join(packages, "source", "outside.txt"), "w") as f:
            f.write("escaped\n")
        outside_absolute = os.path.join(packages, "absolute-outside.txt")
        with open(outside_absolute, "w") as f:
            f.write("escaped\n")
        pack_7z(os.path.join(packages, "dotdot.7z"), source, ["version.txt", "../outside.txt"])
        pack_7z(os.path.join(packages, "absolute.7z"), source, ["version.txt", outside_absolute])
        pack_7z(os.path.join(packages, "whole.7z"), source, ["version.txt", "payload.bin"])
        with open(os.path.join(packages, "whole.7z"), "rb") as f:
            whole = f.read()
        with open(os.path.join(packages, "truncated.7z"), "wb") as f:
            f.write(whole[:len(whole) // 2])
        damaged = bytearray(whole)
        for i in range(len(whole) // 3, len(whole) // 3 + 64):
            damaged[i] ^= 0x5A
        with open(os.path.join(packages, "damaged.7z"), "wb") as f:
            f.write(damaged)
        os.remove(outside_absolute)
        served = self.file_server(packages)

        for name in ("truncated.7z", "damaged.7z", "dotdot.7z", "absolute.7z"):
            with self.subTest(package=name):
                folder = self.program_folder()
                before = b"".join(f.encode("utf-16-le").ljust(w * 2, b"\0") for f, w in
                                  (("", 255), ("1.0.0", 20), ("", 20), ("", 20)))
                with open(folder.file("clientVer.dat"), "wb") as f:
                    f.write(before)
                start_updater(folder, "%s/%s %s" % (served.base, name, folder.windows))
                wait_for_updater_end(folder)
                self.assertEqual(folder.read("version.txt"), "Velquin 1.0.0\n")
                self.assertFalse(os.path.exists(folder.file("payload.bin")))
                self.assertEqual(folder.read("clientVer.dat", mode="rb"), before)
                self.assertFalse(os.path.exists(os.path.join(folder.root, "outside.txt")))
                self.assertFalse(os.path.exists(outside_absolute))
                self.assertEqual(folder.archives(), [])
                wait_for(lambda: folder.client_starts() == [folder.path], what="the old client")
                folder.end_processes("Velquin.exe")
                self.assert_no_aria2_left(folder)


class WholeOrNothingInstallTest(UpdaterTestCase):
    """A package is put in place whole or not at all: after a failed install
    the client folder and everything beside it are byte for byte as before,
    the staging folder is gone, and the old client starts and is offered the
    update again."""

    # What the updater itself writes in its own folder, and the stand-in
    # client's record of its starts.
    OWN_FILES = ("config.dat", "KJ_DowndLoads", os.path.join("Resources", "plugins1", "binary"),
                 "client-starts.log")

    def setUp(self):
        super().setUp()
        self.packages = tempfile.mkdtemp(prefix="vq-packages-")
        self.addCleanup(shutil.rmtree, self.packages, True)

    def package(self, name, entries, links=()):
        """A 7z package of files (relative path: text) and links (relative
        path: target), stored as links."""
        source = os.path.join(self.packages, name + ".source")
        for path, text in entries.items():
            os.makedirs(os.path.dirname(os.path.join(source, path)), exist_ok=True)
            with open(os.path.join(source, path), "w") as f:
                f.write(text)
        for path, target in links:
            os.symlink(target, os.path.join(source, path))
        run_tool(["7z", "a", "-t7z", "-snl", "-bd", "-y", os.path.join(self.packages, name), "."],
                 cwd=source, check=True, stdout=subprocess.DEVNULL)
        shutil.rmtree(source)

    def assert_refused_whole(self, own, client, package):
        """Runs the updater of the own folder on the package for the client
        folder; the package must not install."""
        before = tree_digest(client.root, self.skipped(client))
        served = self.file_server(self.packages)
        start_updater(own, "%s/%s %s" % (served.base, package, client.windows))
        wait_for_updater_end(own)
        self.assertEqual(tree_digest(client.root, self.skipped(client)), before)
        self.assertEqual(own.archives(), [])  # no staging folder, no backup, no archive
        self.assertIsNone(own.version_record())
        wait_for(lambda: client.client_starts() == [client.path], what="the old client")
        self.assertEqual(client.read("version.txt"), "Velquin 1.0.0\n")
        self.assert_no_aria2_left(own)

    def skipped(self, folder):
        name = os.path.basename(folder.path)
        return tuple(os.path.join(name, own) for own in self.OWN_FILES)

    def test_failed_move_puts_every_replaced_entry_back(self):
        self.demo_server()
        # The updater runs from its own folder; the client folder lies elsewhere,
        # under a name so long that the package's deepest file cannot be made
        # there, while its staging folder holds it.
        own = self.program_folder()
        client = self.program_folder("c" * 120)
        self.package("fails.7z", {
            "version.txt": "Velquin 1.0.1\n",
            "Resources/whatsnew.txt": "1.0.1\n",
            "webextensions": "a file where the client has a folder\n",
            "notes/1.txt": "a folder where the client has a file\n",
            "deep/" + "d" * 120: "too long a path in the client folder\n",
        })
        client.write("notes", "old notes\n")
        self.assert_refused_whole(own, client, "fails.7z")

    def test_links_in_a_package_are_refused(self):
        self.demo_server()
        folder = self.program_folder()
        self.package("links.7z", {"version.txt": "Velquin 1.0.1\n",
                                  "Resources/whatsnew.txt": "1.0.1\n"},
                     links=[("loop", "."), ("Resources/up", "..")])
        self.assert_refused_whole(folder, folder, "links.7z")

    def test_package_turning_a_folder_into_a_file_installs(self):
        self.demo_server()
        folder = self.program_folder()
        self.assertTrue(os.path.isdir(folder.file("webextensions")))
        self.package("layout.7z", {"version.txt": "Velquin 1.0.1\n",
                                   "Resources/whatsnew.txt": "1.0.1\n",
                                   "webextensions": "one file now\n"})
        served = self.file_server(self.packages)

        start_updater(folder, "%s/layout.7z %s" % (served.base, folder.windows))
        wait_for_updater_end(folder)
        self.assertEqual(folder.read("version.txt"), "Velquin 1.0.1\n")
        self.assertEqual(folder.read("webextensions"), "one file now\n")
        self.assertEqual(folder.version_record()[1], "1.0.1")
        self.assertEqual(folder.archives(), [])
        self.assertEqual(os.listdir(folder.root), ["Velquin"])
        wait_for(lambda: folder.client_starts() == [folder.path], what="the new client")

    def test_extraction_waits_until_aria2_reports_the_download_complete(self):
        self.demo_server()
        folder = self.program_folder()
        watch = UpdaterAria2Watch(folder)
        # aria2 counts a download's bytes in blocks of 16 KiB. A package of
        # 16 MiB or more whose last block is one byte reads as progress 1 in
        # single precision while that byte is still missing.
        source = os.path.join(self.packages, "source")
        os.makedirs(source)
        with open(os.path.join(source, "version.txt"), "w") as f:
            f.write("Velquin 1.0.1\n")
        archive = os.path.join(self.packages, "big.7z")
        block = 16 * 1024
        data = random.Random(3).randbytes(18 * 1024 * 1024)
        payload = 17 * 1024 * 1024
        for _ in range(20):
            with open(os.path.join(source, "payload.bin"), "wb") as f:
                f.write(data[:payload])
            if os.path.exists(archive):
                os.remove(archive)
            run_tool(["7z", "a", "-t7z", "-mx0", "-bd", "-y", archive, "."], cwd=source, check=True,
                     stdout=subprocess.DEVNULL)
            size = os.path.getsize(archive)
            if size % block == 1:
                break
            payload += (1 - size) % block
        as_float = lambda n: struct.unpack("f", struct.pack("f", n))[0]
        self.assertEqual((size % block, as_float(size - 1)), (1, as_float(size)))
        held = HeldBackFileServer(archive, held=1)
        self.addCleanup(held.stop)

        start_updater(folder, held.base + "/big.7z " + folder.windows)
        wait_for(lambda: (watch.status() or {}).get("completedLength") == str(size - 1),
                 what="all but the last byte")
        # The updater polls its aria2 every 10 ms; twenty polls of the whole
        # but one byte, still "active", must start nothing.
        seen = watch.polls()
        wait_for(lambda: watch.polls() >= seen + 20 or not folder.processes("Kelvary.exe"),
                 what="the updater's polls")
        self.assertTrue(folder.processes("Kelvary.exe"))
        self.assertIn("big.7z", folder.archives())
        self.assertEqual([name for name in folder.archives() if name.endswith(".unpack")], [])
        self.assertEqual(folder.read("version.txt"), "Velquin 1.0.0\n")

        held.release()
        wait_for_updater_end(folder)
        self.assertEqual(folder.read("version.txt"), "Velquin 1.0.1\n")
        self.assertEqual(folder.archives(), [])
        wait_for(lambda: folder.client_starts() == [folder.path], what="the new client")


class ProgressAndNeighbourTest(UpdaterTestCase):
    def test_progress_moves_while_the_clients_aria2_runs_beside(self):
        self.demo_server()
        folder = self.program_folder()
        neighbour = ClientAria2(folder)
        self.addCleanup(neighbour.stop)
        packages = tempfile.mkdtemp(prefix="vq-packages-")
        self.addCleanup(shutil.rmtree, packages, True)
        with open(os.path.join(packages, "version.txt"), "w") as f:
            f.write("Velquin 1.0.1\n")
        with open(os.path.join(packages, "payload.bin"), "wb") as f:
            f.write(random.Random(1).randbytes(6 * 1024 * 1024))
        pack_7z(os.path.join(packages, "big.7z"), packages, ["version.txt", "payload.bin"])
        served = self.file_server(packages, rate=1536 * 1024)

        start_updater(folder, served.base + "/big.7z " + folder.windows)
        window = wait_for_window(UPDATE_TITLE)
        # The bar fills as the download goes on; the screenshot is taken once
        # it is about half full.
        left, top, right, bottom = PROGRESS_BAR
        bar = (left, top, right - left, bottom - top)
        half_bar = bar[2] * bar[3] // 2
        filled = [0]

        def half_full_or_ended():
            count = capture(window, "update-progress.png", region=bar)
            if count is not None and count > filled[-1]:
                filled.append(count)
            return filled[-1] >= half_bar or not folder.processes("Kelvary.exe")
        wait_for(half_full_or_ended, what="the progress bar to fill half way")
        shutil.copy(os.path.join(SCREENSHOTS, "update-progress.png"),
                    os.path.join(SCREENSHOTS, "update-downloading.png"))
        self.assertGreaterEqual(len(filled), 4, filled)  # grew in steps, not at once
        self.assertGreaterEqual(filled[-1], half_bar, filled)

        wait_for_updater_end(folder)
        self.assertEqual(folder.read("version.txt"), "Velquin 1.0.1\n")
        # The client's aria2 kept running undisturbed; only the updater's ended.
        self.assertTrue(neighbour.call("aria2.getVersion"))
        self.assertIn(neighbour.process.pid, folder.processes("aria2c.exe"))
        self.assert_no_aria2_left(folder)


if __name__ == "__main__":
    unittest.main()
