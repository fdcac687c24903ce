"""Links that another user of the computer plants at a record file's name in
a shared program folder, so that the program writes a file elsewhere; and
what the program must leave after its saves: the link's target as it was,
and a plain file of its own at the record's name."""

import os
import stat

SYMLINK_TO_FILE = "a symbolic link to a file elsewhere"
SYMLINK_TO_MISSING_FILE = "a symbolic link to a missing file"
HARD_LINK = "a hard link"


class PlantedLink:
    def __init__(self, at, kind, elsewhere):
        """Plants the link at `at`, in place of whatever was there, its
        target in the folder `elsewhere`."""
        if os.path.lexists(at):
            os.remove(at)
        self.at = at
        self.kind = kind
        self.target = os.path.join(elsewhere, os.path.basename(at) + ".elsewhere")
        self.content = None
        if kind != SYMLINK_TO_MISSING_FILE:
            # Shorter than any record's first field: read as a record, it
            # holds no id or version that would keep the program from saving.
            self.content = b"another user's file\n"
            with open(self.target, "wb") as out:
                out.write(self.content)
        if kind == HARD_LINK:
            os.link(self.target, at)
        else:
            os.symlink(self.target, at)

    def target_untouched(self):
        """The target as planted: the same bytes, or still no file."""
        if self.content is None:
            return not os.path.lexists(self.target)
        with open(self.target, "rb") as target:
            return target.read() == self.content


def plain_file_size(path):
    """The size of the regular file of its own (no link, no second name) at
    path, or None when something else is there."""
    info = os.lstat(path)
    return info.st_size if stat.S_ISREG(info.st_mode) and info.st_nlink == 1 else None
