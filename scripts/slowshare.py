#!/usr/bin/python3
"""A slow share for the copy benchmark: mounts a read-only view of a folder where every read
waits a fixed time, like a file server that hands data over in small, late pieces.

    scripts/slowshare.py SOURCE MOUNTPOINT [DELAY_MS]    (as root; runs until unmounted)

Reads go straight to this process (direct_io), so the kernel neither caches nor reads ahead.
"""
import errno
import os
import sys
import time

from fusepy import FUSE, FuseOSError, Operations


class SlowShare(Operations):
    def __init__(self, root, delay):
        self.root = os.path.realpath(root)
        self.delay = delay

    def _path(self, path):
        return os.path.join(self.root, path.lstrip("/"))

    def getattr(self, path, fh=None):
        try:
            st = os.lstat(self._path(path))
        except OSError as e:
            raise FuseOSError(e.errno)
        keys = ("st_mode", "st_size", "st_nlink", "st_uid", "st_gid", "st_atime", "st_mtime", "st_ctime")
        return {k: getattr(st, k) for k in keys}

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self._path(path))

    def statfs(self, path):
        st = os.statvfs(self._path(path))
        keys = ("f_bavail", "f_bfree", "f_blocks", "f_bsize", "f_favail", "f_ffree", "f_files",
                "f_flag", "f_frsize", "f_namemax")
        return {k: getattr(st, k) for k in keys}

    def open(self, path, flags):
        if flags & (os.O_WRONLY | os.O_RDWR):
            raise FuseOSError(errno.EROFS)
        return os.open(self._path(path), os.O_RDONLY)

    def read(self, path, size, offset, fh):
        time.sleep(self.delay)
        return os.pread(fh, size, offset)

    def release(self, path, fh):
        os.close(fh)


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    delay = (float(sys.argv[3]) if len(sys.argv) == 4 else 5.0) / 1000
    FUSE(SlowShare(sys.argv[1], delay), sys.argv[2], foreground=True, ro=True, direct_io=True,
         nothreads=False)


if __name__ == "__main__":
    main()
