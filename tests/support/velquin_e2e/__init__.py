"""What the end-to-end harnesses of the client (tests/e2e) and of the
updater (tests/updater) share: waits with a hang guard, program folders
copied from build/dist, the processes that run from them, the demo
courseware server, X windows and real input, window captures judged by
their pixels, the skins' control positions and the aria2 of a folder.

A harness puts tests/support on sys.path and imports the modules it needs:

    from velquin_e2e import waits, windows
"""
