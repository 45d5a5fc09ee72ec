"""The workbook file of balohraf-stats --batch --xlsx under faults: whole or not written.

    workbook_file_check.py BALOHRAF_STATS

A full disk or a file size limit, a destination that is a device, a FIFO, a link or the
input, an existing file's mode, and a run killed half-way. After each, the destination is
either a workbook openpyxl reads with every class, or byte for byte what it was, and no
temporary file is left beside it.
"""

import os
import pathlib
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import openpyxl

STATS = None

# The worked example's counts, from the tests' shared table.
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "testdata"))
import test_tables  # noqa: E402

CLASS = ";".join(test_tables.worked_example()[0])


def classes(count):
    return "".join(f"c{i};{CLASS}\n" for i in range(count)).encode()


def environment():
    env = {k: v for k, v in os.environ.items() if not k.startswith(("LC_", "LANG"))}
    env["LC_ALL"] = "C"
    return env


def run(args, input=b"", limit=None, env=None):
    """The program with `input` on standard input; `limit` caps the size of any file it writes,
    with SIGXFSZ ignored so that the write fails as on a full disk."""

    def cap():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

    return subprocess.run([STATS, *args], input=input, capture_output=True,
                          env=env or environment(), preexec_fn=cap if limit else None)


def rows(path):
    return openpyxl.load_workbook(path, read_only=True).active.max_row


class Scratch(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.dir = pathlib.Path(self.scratch.name)
        self.earlier = self.dir / "earlier.xlsx"
        self.assertEqual(run(["--batch", f"--xlsx={self.earlier}"], classes(3)).returncode, 0)

    def tearDown(self):
        self.scratch.cleanup()

    def assertLeftAsItWas(self, path, content):
        self.assertEqual(path.read_bytes(), content)

    def assertNothingBeside(self, *names):
        self.assertEqual(sorted(os.listdir(self.dir)), sorted(["earlier.xlsx", *names]))


class FullDisk(Scratch):
    # 20,000 classes: about 25 MB of sheet rows before they are zipped.
    many = classes(20_000)

    def test_a_write_that_fails_anywhere_fails_the_run_and_keeps_the_earlier_file(self):
        out = self.dir / "out.xlsx"
        shutil.copy(self.earlier, out)
        before = out.read_bytes()
        # Early and late in the sheet's rows, which the library keeps in a temporary file.
        for limit in (100 * 1024, 4 * 1024 * 1024):
            with self.subTest(limit=limit):
                result = run(["--batch", f"--xlsx={out}"], self.many, limit=limit)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stderr.decode(),
                                 f"balohraf-stats: cannot write '{out}': File too large\n")
                self.assertLeftAsItWas(out, before)
                self.assertNothingBeside("out.xlsx")

    def test_a_limit_the_workbook_fits_in_gives_the_whole_workbook(self):
        out = self.dir / "out.xlsx"
        result = run(["--batch", f"--xlsx={out}"], self.many, limit=64 * 1024 * 1024)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(rows(out), 20_001)

    def test_control_characters_in_the_name_are_escaped_in_the_one_line_reported(self):
        out = self.dir / "a\x1b[31mb.xlsx"
        result = run(["--batch", f"--xlsx={out}"], self.many, limit=100 * 1024)
        self.assertEqual(result.returncode, 2)
        shown = str(out).replace("\x1b", "\\x1B")
        self.assertEqual(result.stderr.decode(),
                         f"balohraf-stats: cannot write '{shown}': File too large\n")
        self.assertNothingBeside()

    @unittest.skipUnless(os.geteuid() == 0 and shutil.which("unshare"),
                         "mounting a small file system needs root and unshare")
    def test_a_full_file_system_fails_the_run_and_a_full_tmp_does_not_matter(self):
        # Both file systems exist only in a private mount namespace of the shell below. The
        # test's files may lie under the /tmp it covers (a checkout there): the shell keeps
        # them through its working folder, and the program through an open descriptor.
        with tempfile.TemporaryDirectory(dir=os.getcwd()) as outside:
            outside = pathlib.Path(outside)
            (outside / "small").mkdir()
            shutil.copy(self.earlier, outside / "earlier.xlsx")
            (outside / "many.csv").write_bytes(self.many)
            script = (
                'exec 3<"$1" && mount -t tmpfs -o size=512k tmpfs small && '
                'cp earlier.xlsx small/out.xlsx && '
                'mount -t tmpfs -o size=64k tmpfs /tmp || exit 9; '
                '/proc/self/fd/3 --batch --xlsx=small/out.xlsx many.csv; echo "full: $?"; '
                'cmp -s earlier.xlsx small/out.xlsx && echo kept; ls -A small; '
                '/proc/self/fd/3 --batch --xlsx=whole.xlsx many.csv; echo "tmp full: $?"'
            )
            result = subprocess.run(["unshare", "-m", "sh", "-c", script, "sh", STATS],
                                    capture_output=True, env=environment(), cwd=outside)
            if result.returncode == 9:
                self.skipTest(f"cannot mount here: {result.stderr.decode()}")
            self.assertEqual(result.stdout.decode().split("\n"),
                             ["full: 2", "kept", "out.xlsx", "tmp full: 0", ""])
            self.assertEqual(result.stderr.decode(),
                             "balohraf-stats: cannot write 'small/out.xlsx': "
                             "No space left on device\n")
            whole = outside / "whole.xlsx"
            self.assertEqual(rows(whole), 20_001)


class Destinations(Scratch):
    def test_a_device_fifo_or_socket_is_refused_and_left_as_it_is(self):
        fifo = self.dir / "fifo"
        os.mkfifo(fifo)
        cases = [(fifo, "it is a named pipe (FIFO), not a regular file")]
        if os.geteuid() == 0:  # a device of our own, never a real one
            device = self.dir / "device"
            os.mknod(device, 0o666 | 0o020000, os.makedev(1, 3))
            cases.append((device, "it is a character device, not a regular file"))
        for path, reason in cases:
            with self.subTest(path=path.name):
                kind = path.lstat().st_mode
                result = run(["--batch", f"--xlsx={path}"], classes(2))
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stderr.decode(),
                                 f"balohraf-stats: cannot write '{path}': {reason}\n")
                self.assertEqual(path.lstat().st_mode, kind)
        self.assertNothingBeside(*[path.name for path, _ in cases])

    def test_a_link_is_followed_and_its_target_written(self):
        (self.dir / "real").mkdir()
        target = self.dir / "real" / "target.xlsx"
        target.write_bytes(b"earlier")
        (self.dir / "link.xlsx").symlink_to("real/target.xlsx")
        (self.dir / "dangling.xlsx").symlink_to("real/new.xlsx")
        for link, written in [("link.xlsx", target), ("dangling.xlsx", self.dir / "real/new.xlsx")]:
            with self.subTest(link=link):
                result = run(["--batch", f"--xlsx={self.dir / link}"], classes(2))
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertTrue((self.dir / link).is_symlink())
                self.assertEqual(rows(written), 3)
        self.assertNothingBeside("real", "link.xlsx", "dangling.xlsx")
        self.assertEqual(sorted(os.listdir(self.dir / "real")), ["new.xlsx", "target.xlsx"])

    def test_an_existing_file_keeps_its_mode_and_a_hard_link_its_content(self):
        out = self.dir / "out.xlsx"
        shutil.copy(self.earlier, out)
        out.chmod(0o600)
        os.link(out, self.dir / "other-name.xlsx")
        result = run(["--batch", f"--xlsx={out}"], classes(5))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(out.stat().st_mode & 0o7777, 0o600)
        self.assertEqual(rows(out), 6)
        self.assertEqual(rows(self.dir / "other-name.xlsx"), 4)  # the earlier workbook

    @unittest.skipUnless(os.geteuid() == 0, "giving a file to another user needs root")
    def test_an_existing_file_keeps_its_owner_where_the_user_may_set_it(self):
        out = self.dir / "out.xlsx"
        shutil.copy(self.earlier, out)
        os.chown(out, 12345, 23456)
        self.assertEqual(run(["--batch", f"--xlsx={out}"], classes(2)).returncode, 0)
        self.assertEqual((out.stat().st_uid, out.stat().st_gid), (12345, 23456))

    def test_the_input_file_is_never_the_output(self):
        source = self.dir / "same.csv"
        source.write_bytes(classes(2))
        (self.dir / "alias.csv").symlink_to("same.csv")
        for out in ("same.csv", "alias.csv"):
            with self.subTest(out=out):
                result = run(["--batch", f"--xlsx={self.dir / out}", str(source)])
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stderr.decode(),
                                 f"balohraf-stats: cannot write '{self.dir / out}': "
                                 "it is the input file\n")
                self.assertEqual(source.read_bytes(), classes(2))
        self.assertNothingBeside("same.csv", "alias.csv")


class Interrupted(Scratch):
    def test_sigint_and_sigterm_remove_the_temporary_file(self):
        out = self.dir / "out.xlsx"
        shutil.copy(self.earlier, out)
        before = out.read_bytes()
        for sig in (signal.SIGINT, signal.SIGTERM):
            with self.subTest(signal=sig.name):
                # The classes come on a pipe that stays open: the run is surely half-way.
                process = subprocess.Popen([STATS, "--batch", f"--xlsx={out}"],
                                           stdin=subprocess.PIPE, stderr=subprocess.PIPE,
                                           env=environment())
                process.stdin.write(classes(1000))
                process.stdin.flush()
                deadline = time.monotonic() + 60
                while not any(name.endswith(".part") for name in os.listdir(self.dir)):
                    self.assertLess(time.monotonic(), deadline, "no temporary file appeared")
                    time.sleep(0.01)
                temporary = [n for n in os.listdir(self.dir) if n.endswith(".part")]
                self.assertRegex(temporary[0], r"^\.out\.xlsx\.balohraf-\w{6}\.part$")
                process.send_signal(sig)
                self.assertEqual(process.wait(), -sig)
                process.stdin.close()
                process.stderr.close()
                self.assertLeftAsItWas(out, before)
                self.assertNothingBeside("out.xlsx")


if __name__ == "__main__":
    STATS = sys.argv[1]
    unittest.main(argv=sys.argv[:1], verbosity=2)
