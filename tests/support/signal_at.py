#!/usr/bin/env python3
"""Sends a signal to a command at a chosen point of its run, without timing.

  signal_at.py SIGNAL text:TEXT [--type LINE] -- COMMAND [ARG...]
      runs COMMAND on a pseudo-terminal (standard input, output and error), waits
      until its output shows TEXT, sends SIGNAL, then types LINE (e.g. "y", as a
      user who goes on typing would). The terminal's output is copied to
      standard output.
  signal_at.py SIGNAL file:FLAG -- COMMAND [ARG...]
      runs COMMAND with this program's standard streams (standard input from
      /dev/null), waits until the file FLAG exists (faulty_fuse --hold makes it
      while it holds the command at a chosen byte), sends SIGNAL, then removes
      FLAG so that the command goes on.

The exit status is the command's, 128+N when signal N ended it; 125 when the
point never came (the command ended first)."""
import os
import pty
import signal
import subprocess
import sys
import time

STOP_SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)


def default_signals():
    # A test may run in the background, where SIGINT starts out ignored.
    for s in STOP_SIGNALS:
        signal.signal(s, signal.SIG_DFL)


def exit_code(status):
    code = os.waitstatus_to_exitcode(status)
    return 128 - code if code < 0 else code


def at_text(sig, text, typed, command):
    pid, fd = pty.fork()
    if pid == 0:
        default_signals()
        try:
            os.execvp(command[0], command)
        finally:
            os._exit(127)
    seen = b""
    sent = False
    while True:
        try:
            chunk = os.read(fd, 4096)
        except OSError:  # the command has closed the terminal
            break
        if not chunk:
            break
        seen += chunk
        if not sent and text.encode() in seen:
            os.kill(pid, sig)
            sent = True
            if typed is not None:
                os.write(fd, typed.encode() + b"\n")
    _, status = os.waitpid(pid, 0)
    sys.stdout.write(seen.decode(errors="replace").replace("\r\n", "\n"))
    sys.stdout.flush()
    return exit_code(status) if sent else 125


def at_file(sig, flag, command):
    child = subprocess.Popen(command, stdin=subprocess.DEVNULL, preexec_fn=default_signals)
    # Waits for a condition: the command is held at the flag's byte until it goes.
    while not os.path.exists(flag):
        if child.poll() is not None:
            return 125
        time.sleep(0.01)
    child.send_signal(sig)
    os.remove(flag)
    child.wait()
    return 128 - child.returncode if child.returncode < 0 else child.returncode


def main(argv):
    if len(argv) < 4 or "--" not in argv:
        print(__doc__, file=sys.stderr)
        return 2
    split = argv.index("--")
    sig = getattr(signal, argv[1])
    when = argv[2]
    options = argv[3:split]
    command = argv[split + 1:]
    typed = options[1] if options[:1] == ["--type"] else None
    if when.startswith("text:"):
        return at_text(sig, when[5:], typed, command)
    if when.startswith("file:"):
        return at_file(sig, when[5:], command)
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
