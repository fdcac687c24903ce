"""The main job without a display: runs the client from a copy of the program
folder, signs in as the demo teacher through the real sign-in window with
XTest input, saves screenshots of the sign-in and main windows and quits the
client through the main window's close button. The demo server runs already."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))

import e2e_support as e2e  # noqa: E402


def main():
    folder = e2e.ProgramFolder("by")
    client = e2e.Client(folder, cwd=os.getcwd())
    shots = os.path.join(e2e.SCREENSHOT_DIR, "run")
    try:
        client.start()
        print("Client started from a copy of build/dist; waiting for the sign-in window.")
        sign_in = e2e.wait_window("pSignIn", 60)
        print("Sign-in window shown:", e2e.screenshot(sign_in, "run", "sign_in"))
        e2e.sign_in(sign_in, *e2e.TEACHER)
        print("Signed in as %r by typing and clicking; waiting for the main window."
              % e2e.TEACHER[0])
        main_window = e2e.wait_window("pMainUi", 60)
        e2e.wait_no_window("pSignIn")
        print("Main window shown:", e2e.screenshot(main_window, "run", "main_window"))
        e2e.click_control(main_window, e2e.MAIN_WINDOW, "closebtn")
        code = client.wait_exit(60)
        print("Closed the main window; the client ended with exit code %d." % code)
        print("Screenshots are in %s." % shots)
        return code
    finally:
        client.stop()
        folder.remove()


if __name__ == "__main__":
    sys.exit(main())
