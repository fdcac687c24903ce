"""The page window: the server's registration, forgotten-password and school
pages, what their bridge calls do, and dragging the window by its top band."""

import re
import urllib.request

from e2e_support import (BASE_URL, ClientTestCase, MAIN_WINDOW, SIGN_IN, TEACHER, click,
                         click_control, press, screenshot, sign_in, type_text, wait_focus_handed_on,
                         wait_for, wait_no_window, wait_page, wait_window, window_geometry, xdotool)

# A point of the page window on the page's empty background, below its form.
PAGE_BACKGROUND = (700, 560)
# The second school's button on the demo server's school page.
SECOND_SCHOOL = (185, 135)


class PageWindowTest(ClientTestCase):

    def open_page(self, window, layout, control, path, name):
        """Clicks the control that opens a page window, waits until the page
        is drawn and saves it as build/screenshots/e2e/<name>.png."""
        click_control(window, layout, control)
        page = wait_window("MyBrowser")
        wait_for(lambda: path in self.server.log(), what="the page %s" % path)
        wait_page(page, name)
        return page

    def focus_page(self, page):
        """Gives the page the keyboard focus: Tab then walks its controls."""
        click(page, *PAGE_BACKGROUND)
        wait_focus_handed_on(page)

    def test_registration_fills_the_sign_in_fields_and_closes_the_window(self):
        client = self.start_client()
        sign_in_window = wait_window("pSignIn")
        screenshot(sign_in_window, "e2e", "sign_in_before_registration")
        page = self.open_page(sign_in_window, SIGN_IN, "regist", "tarskmanager!register.action",
                              "page_window_register")
        self.focus_page(page)
        press("Tab")
        type_text("新老师e2e")
        press("Tab")
        type_text("pw+1 &x")
        press("Return")
        wait_no_window("MyBrowser")
        self.assertTrue(self.folder.exists("MyCaChe", "Regist"))
        # The fields hold the new account: signing in with them succeeds.
        screenshot(sign_in_window, "e2e", "sign_in_after_registration")
        click_control(sign_in_window, SIGN_IN, "sign")
        main = wait_window("pMainUi")
        click_control(main, MAIN_WINDOW, "closebtn")
        self.assertEqual(client.wait_exit(), 0)

    def test_forgotten_password_page_closes_itself_in_its_own_cache_folder(self):
        client = self.start_client()
        sign_in_window = wait_window("pSignIn")
        screenshot(sign_in_window, "e2e", "sign_in")
        page = self.open_page(sign_in_window, SIGN_IN, "getPasswd", "forgetPwdPage.action",
                              "page_window_password")
        self.focus_page(page)
        press("Tab")  # the page's close button
        press("Return")
        wait_no_window("MyBrowser")
        self.assertTrue(self.folder.exists("MyCaChe", "getPasswd"))
        self.assertFalse(self.folder.exists("MyCaChe", "Regist"))
        self.assertEqual(visible_titles(), ["pSignIn"])
        self.assertTrue(client.running())

    def test_the_sign_in_window_comes_without_webkit_and_a_page_window_still_opens(self):
        client = self.start_client()
        sign_in_window = wait_window("pSignIn")
        # The browser layer's front is there; nothing of GTK or WebKit is.
        loaded = mapped_libraries(client)
        self.assertIn("libvelquin_cef.so", loaded)
        for library in ("libvelquin_cef_webkit.so", "libwebkit2gtk", "libjavascriptcoregtk",
                        "libgtk-3"):
            self.assertEqual([name for name in loaded if name.startswith(library)], [], library)
        page = self.open_page(sign_in_window, SIGN_IN, "getPasswd", "forgetPwdPage.action",
                              "page_window_first_browser")
        loaded = mapped_libraries(client)
        self.assertIn("libvelquin_cef_webkit.so", loaded)
        self.assertTrue([name for name in loaded if name.startswith("libwebkit2gtk")])
        self.focus_page(page)
        press("Tab")  # the page's close button
        press("Return")
        wait_no_window("MyBrowser")
        click_control(sign_in_window, SIGN_IN, "closebtn")
        self.assertEqual(client.wait_exit(), 0)

    def test_chosen_school_changes_the_main_windows_school_and_logo(self):
        client = self.start_client()
        sign_in(wait_window("pSignIn"), *TEACHER)
        main = wait_window("pMainUi")
        before = read_file(screenshot(main, "e2e", "main_before_school_change"))
        page_html = fetch("/prepare/tarskmanager!selectSchool.action?userId=1001").decode()
        schools = re.findall(r'data-name="([^"]*)" data-pic="([^"]*)"', page_html)
        self.assertGreaterEqual(len(schools), 2, page_html)
        _, new_picture_url = schools[1]

        page = self.open_page(main, MAIN_WINDOW, "schoolName", "selectSchool.action?userId=1001",
                              "page_window_school")
        click(page, *SECOND_SCHOOL)
        wait_no_window("MyBrowser")
        # The user's school picture is the chosen school's now, and shown.
        picture = self.folder.file("Resources", "skins", "pictures", "teacher.jpg")
        wait_for(lambda: read_file(picture) == fetch(new_picture_url[len(BASE_URL):]),
                 what="the new school picture")
        after = wait_for(lambda: differs(screenshot(main, "e2e", "main_after_school_change"), before),
                         20, "the main window to show the new school")
        self.assertTrue(after)
        self.assertIn("setSchool.action?userId=1001&schoolId=s2", self.server.log())
        click_control(main, MAIN_WINDOW, "closebtn")
        self.assertEqual(client.wait_exit(), 0)

    def test_window_is_dragged_by_its_top_band_only(self):
        self.start_client()
        sign_in_window = wait_window("pSignIn")
        screenshot(sign_in_window, "e2e", "sign_in")
        page = self.open_page(sign_in_window, SIGN_IN, "getPasswd", "forgetPwdPage.action",
                              "page_window_before_drag")
        x0, y0, _, _ = window_geometry(page)

        drag(page, (50, 10), (100, 20))
        wait_for(lambda: window_geometry(page)[:2] == (x0 + 100, y0 + 20),
                 what="the window to follow the drag")
        # A press below the band and moves that stay below it leave it
        # alone; the drag after it shows where the window stands.
        drag(page, (50, 50), (100, 20))
        drag(page, (50, 10), (10, 0), steps=2)
        wait_for(lambda: window_geometry(page)[:2] == (x0 + 110, y0 + 20),
                 what="the window to follow only the drags in the band")
        screenshot(page, "e2e", "page_window_dragged")


def drag(window, start, offset, steps=10):
    """Presses the left button at window point start and moves the pointer by
    offset in small steps before releasing it."""
    xdotool("mousemove", "--window", window, *start)
    xdotool("mousedown", "1")
    dx, dy = offset
    for _ in range(steps):
        xdotool("mousemove_relative", "--", dx // steps, dy // steps)
    xdotool("mouseup", "1")


def mapped_libraries(client):
    """The file names of the shared objects mapped into the client."""
    with open("/proc/%d/maps" % client.process.pid) as maps:
        return {line.split()[-1].rsplit("/", 1)[-1] for line in maps if "/" in line}


def visible_titles():
    out = xdotool("search", "--onlyvisible", "--name", "^p[A-Z]", check=False)
    return sorted(xdotool("getwindowname", w) for w in out.split()) if out else []


def fetch(path):
    with urllib.request.urlopen(BASE_URL + path, timeout=30) as reply:
        return reply.read()


def read_file(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def differs(path, data):
    return read_file(path) != data


if __name__ == "__main__":
    import unittest
    unittest.main()
