#!/usr/bin/env python3
"""Sends signals to a process the moment a file whose name starts with a prefix is made in a
folder (the kernel's inotify, so the signals come while a write that has just begun goes on).

  signal_on_create.py <folder> <prefix> <seconds> <pid> <signal>...

Exit 0 once the signals were sent (it prints "sent while <name> was there" when the file still
existed just after), 1 when no such file was made within the time.
"""
import ctypes
import os
import select
import signal
import struct
import sys
import time

IN_CREATE = 0x100
IN_MOVED_TO = 0x80


def main():
    if len(sys.argv) < 6:
        print(__doc__)
        return 2
    folder, prefix, seconds, pid = sys.argv[1], sys.argv[2], float(sys.argv[3]), int(sys.argv[4])
    signals = [getattr(signal, name if name.startswith("SIG") else "SIG" + name) for name in sys.argv[5:]]

    libc = ctypes.CDLL(None, use_errno=True)
    fd = libc.inotify_init1(os.O_CLOEXEC)
    if fd < 0 or libc.inotify_add_watch(fd, os.fsencode(folder), IN_CREATE | IN_MOVED_TO) < 0:
        print("inotify: %s" % os.strerror(ctypes.get_errno()))
        return 2

    # Ready: whoever started this may now start the write.
    print("watching", flush=True)
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        ready, _, _ = select.select([fd], [], [], max(0.0, end - time.monotonic()))
        if not ready:
            break
        data = os.read(fd, 65536)
        pos = 0
        while pos + 16 <= len(data):
            _, _, _, length = struct.unpack_from("iIII", data, pos)
            name = data[pos + 16:pos + 16 + length].rstrip(b"\0")
            pos += 16 + length
            if name.startswith(os.fsencode(prefix)):
                for number in signals:
                    os.kill(pid, number)
                there = os.path.exists(os.path.join(os.fsencode(folder), name))
                print("sent %s %s" % ("while" if there else "after", os.fsdecode(name)), flush=True)
                return 0
    print("no file starting with %s was made in %s" % (prefix, folder))
    return 1


if __name__ == "__main__":
    sys.exit(main())
