#!/usr/bin/python3
"""Runs the test command's steps and checks what they leave behind.

Usage: watch_tests.py RESULTS_DIR COMMAND...

RESULTS_DIR is emptied first and given to COMMAND as PLASMA_TEST_RESULTS: the steps write their
ctest results there as JUnit files (*.xml), and a script that skips a check writes a line for it
into skipped.txt. Once COMMAND has ended, this prints how many tests were skipped, and which, and
then checks that nothing is left of the run: no process it started is still running (this
process adopts every orphan of the run, so a process that outlives the test that started it is
found however it was started, and is ended), and nothing new is in /tmp.

Exits with COMMAND's status when that failed; else 1 when a process was left running, when
something new was left in /tmp while CI is set, or when a test was skipped while CI is set (on
the CI machine every test must run); else 0. Without CI, new entries in /tmp are reported but
fail nothing: on a shared machine other programs make them too.
"""
import ctypes
import os
import signal
import subprocess
import sys
import time
import xml.etree.ElementTree as ElementTree

PR_SET_CHILD_SUBREAPER = 36
# What X servers keep in /tmp for every one of them after the first: not the run's to remove.
SYSTEM_TMP = {'.X11-unix', '.ICE-unix', '.XIM-unix', '.font-unix', '.Test-unix'}


def become_subreaper():
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), 'prctl(PR_SET_CHILD_SUBREAPER)')


def tmp_entries():
    return set(os.listdir('/tmp')) - SYSTEM_TMP


def run(command, environment):
    """Runs the command to its end, reaping every orphan that ends meanwhile; its status."""
    child = subprocess.Popen(command, env=environment)
    while True:
        try:
            pid, status = os.waitpid(-1, 0)
        except ChildProcessError:
            return child.returncode if child.returncode is not None else 1
        if pid == child.pid:
            child.returncode = os.waitstatus_to_exitcode(status)
            return child.returncode


def children():
    """{pid: command line} of this process's children that are still running."""
    found = {}
    me = os.getpid()
    for entry in os.listdir('/proc'):
        if not entry.isdigit():
            continue
        try:
            with open('/proc/%s/stat' % entry) as stat:
                fields = stat.read().rsplit(')', 1)[1].split()
            if int(fields[1]) != me or fields[0] == 'Z':
                continue
            with open('/proc/%s/cmdline' % entry, 'rb') as line:
                found[int(entry)] = line.read().replace(b'\0', b' ').decode(errors='replace').strip()
        except (OSError, IndexError, ValueError):
            continue
    return found


def reap():
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def left_running():
    """The run's processes still running once a few seconds have passed for those that are
    ending; each is ended (SIGTERM, then SIGKILL), its own children with it as they come."""
    deadline = time.monotonic() + 5
    while True:
        reap()
        found = children()
        if not found or time.monotonic() > deadline:
            break
        time.sleep(0.2)
    left = dict(found)
    for signal_number in (signal.SIGTERM, signal.SIGKILL):
        for _ in range(25):
            for pid in children():
                try:
                    os.kill(pid, signal_number)
                except ProcessLookupError:
                    pass
            time.sleep(0.2)
            reap()
            now = children()
            left.update(now)
            if not now:
                return left
    return left


def skipped_tests(results):
    """Names of the skipped tests in the JUnit files and the scripts' notes."""
    names = []
    for name in sorted(os.listdir(results)):
        path = os.path.join(results, name)
        if name.endswith('.xml'):
            for case in ElementTree.parse(path).getroot().iter('testcase'):
                if case.find('skipped') is not None:
                    names.append('%s (%s)' % (case.get('name'), name[:-len('.xml')]))
        elif name == 'skipped.txt':
            with open(path) as notes:
                names += [line.strip() for line in notes if line.strip()]
    return names


def main(results, command):
    in_ci = bool(os.environ.get('CI'))
    os.makedirs(results, exist_ok=True)
    for name in os.listdir(results):
        os.remove(os.path.join(results, name))
    become_subreaper()
    tmp_before = tmp_entries()
    environment = dict(os.environ, PLASMA_TEST_RESULTS=os.path.abspath(results))
    status = run(command, environment)

    skipped = skipped_tests(results)
    print('== skipped: %d tests%s' % (len(skipped), ' (CI is set: none may be)' if in_ci and skipped else ''))
    for name in skipped:
        print('   ' + name)
    left = left_running()
    if left:
        print('FAILED: %d processes of the run were still running (now ended):' % len(left))
        for pid, line in sorted(left.items()):
            print('   %d %s' % (pid, line))
    else:
        print('== no process of the run left running')
    new_tmp = sorted(tmp_entries() - tmp_before)
    if new_tmp:
        print('%s: new in /tmp since the run began%s:' %
              ('FAILED' if in_ci else 'note', '' if in_ci else ' (this run\'s, or another program\'s)'))
        for name in new_tmp:
            print('   /tmp/' + name)
    else:
        print('== nothing new in /tmp')
    if status != 0:
        return status
    return 1 if left or (in_ci and (new_tmp or skipped)) else 0


if __name__ == '__main__':
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2:]))
