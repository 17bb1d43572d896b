#!/usr/bin/env python3
"""The installed game: what `cmake --install` lays out, and where the game keeps its files.

An install whose folder cannot be written (as under /usr) or that is an install at all keeps
the settings and champions in the player's data folder; a portable copy keeps them beside the
program. The game runs under the offscreen platform with a HOME of its own and is closed with
SIGTERM, which closes it as the close box does. As root, the game runs as "nobody", for whom
the install really is read-only (root writes anywhere).
"""
import argparse
import hashlib
import os
import pwd
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import unittest

ARGS = None
APP_ID = "org.zentiro.Zentiro"
ICON_SIZES = (16, 32, 48, 64, 128, 256)


def snapshot(root):
    """Every path under root with its mode and, for files, its content digest."""
    result = {}
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(folder, name)
            info = os.lstat(path)
            digest = None
            if stat.S_ISREG(info.st_mode):
                with open(path, "rb") as f:
                    digest = hashlib.sha256(f.read()).hexdigest()
            result[os.path.relpath(path, root)] = (info.st_mode, digest)
    return result


def wait_for(predicate, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if predicate():
            return True
        time.sleep(0.05)
    return predicate()


class Player:
    """Who the game runs as: nobody when the test runs as root, else the test's own user."""

    def __init__(self):
        self.prefix_command = []
        self.uid, self.gid = os.getuid(), os.getgid()
        self.impossible = None
        if os.geteuid() == 0:
            setpriv = shutil.which("setpriv")
            try:
                nobody = pwd.getpwnam("nobody")
            except KeyError:
                nobody = None
            if not setpriv or not nobody:
                self.impossible = "running as root without setpriv or user nobody"
                return
            self.uid, self.gid = nobody.pw_uid, nobody.pw_gid
            self.prefix_command = [setpriv, f"--reuid={self.uid}", f"--regid={self.gid}",
                                   "--clear-groups", "--"]

    def own(self, path):
        for folder, dirs, files in os.walk(path):
            for name in [folder] + [os.path.join(folder, n) for n in dirs + files]:
                os.lchown(name, self.uid, self.gid)


class InstalledGame(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="zentiro-install-")
        os.chmod(cls.tmp, 0o755)  # the player below must reach its HOME and the prefixes
        cls.prefix = os.path.join(cls.tmp, "usr")
        subprocess.run([ARGS.cmake, "--install", ARGS.build, "--prefix", cls.prefix],
                       check=True, stdout=subprocess.DEVNULL)
        cls.player = Player()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def test_layout(self):
        p = self.prefix
        self.assertTrue(os.access(f"{p}/bin/zentiro", os.X_OK))
        self.assertGreater(os.path.getsize(f"{p}/share/zentiro/Zentiro.clb"), 0)
        self.assertTrue(os.path.isfile(f"{p}/share/applications/{APP_ID}.desktop"))
        self.assertTrue(os.path.isfile(f"{p}/share/metainfo/{APP_ID}.metainfo.xml"))
        for size in ICON_SIZES:
            with self.subTest(size=size):
                with open(f"{p}/share/icons/hicolor/{size}x{size}/apps/{APP_ID}.png", "rb") as f:
                    header = f.read(24)
                self.assertEqual(header[:8], b"\x89PNG\r\n\x1a\n")
                width, height = int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")
                self.assertEqual((width, height), (size, size))

    def test_desktop_entry_and_description_validate(self):
        checks = [
            ("desktop-file-validate", [f"{self.prefix}/share/applications/{APP_ID}.desktop"]),
            ("appstreamcli", ["validate", "--no-net",
                              f"{self.prefix}/share/metainfo/{APP_ID}.metainfo.xml"]),
        ]
        ran = 0
        for tool, arguments in checks:
            path = shutil.which(tool)
            if not path:
                continue
            with self.subTest(tool=tool):
                done = subprocess.run([path] + arguments, capture_output=True, text=True)
                self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                ran += 1
        if ran == 0:
            self.skipTest("neither desktop-file-validate nor appstreamcli is installed")

    def run_game(self, executable, home, extra_env=None):
        """Starts the game, waits for its start-up, removes the settings it wrote then and
        closes it with SIGTERM: the settings must be written again by the close. Returns the
        folder that held the settings."""
        env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
        env.update({"HOME": home, "QT_QPA_PLATFORM": "offscreen", "LANG": "C.UTF-8"})
        env.update(extra_env or {})
        with tempfile.TemporaryFile(dir=self.tmp) as log:
            return self.close_game(executable, home, env, extra_env, log)

    def close_game(self, executable, home, env, extra_env, log):
        game = subprocess.Popen(self.player.prefix_command + [executable], env=env, cwd=home,
                                stdout=subprocess.DEVNULL, stderr=log)

        def said():
            log.seek(0)
            return log.read().decode(errors="replace")

        try:
            candidates = [os.path.dirname(executable),
                          (extra_env or {}).get("XDG_DATA_HOME",
                                                os.path.join(home, ".local/share")) + "/zentiro"]
            # The start-up writes the settings once the start has been reported.
            self.assertTrue(wait_for(lambda: any(os.path.exists(c + "/Zentiro.ini")
                                                 for c in candidates) or game.poll() is not None,
                                     60), "no settings were written at start-up")
            if game.poll() is not None:
                self.fail("the game ended by itself: " + said())
            found = [c for c in candidates if os.path.exists(c + "/Zentiro.ini")]
            self.assertEqual(len(found), 1, found)
            os.remove(found[0] + "/Zentiro.ini")
            game.send_signal(signal.SIGTERM)
            game.wait(timeout=60)
        finally:
            if game.poll() is None:
                game.kill()
                game.wait()
        self.assertEqual(game.returncode, 0, said())
        with open(found[0] + "/Zentiro.ini", "rb") as f:
            self.assertEqual(len(f.read().splitlines()), 16, "closing wrote no settings file")
        return found[0]

    def test_where_the_player_files_go(self):
        if self.player.impossible:
            self.skipTest(self.player.impossible)
        with open(f"{self.prefix}/share/zentiro/Zentiro.clb", "rb") as f:
            initial = f.read()

        def read_only_install(root):
            # The install itself, made read-only; the player does not own it.
            for folder, dirs, files in os.walk(self.prefix):
                for name in files:
                    path = os.path.join(folder, name)
                    os.chmod(path, os.stat(path).st_mode & ~0o222)
                os.chmod(folder, os.stat(folder).st_mode & ~0o222)
            return f"{self.prefix}/bin/zentiro"

        def writable_install(root):
            # An install into a prefix of the player's own (like ~/.local).
            shutil.copytree(self.prefix, f"{root}/prefix")
            for folder, _, _ in os.walk(f"{root}/prefix"):
                os.chmod(folder, 0o755)
            self.player.own(f"{root}/prefix")
            return f"{root}/prefix/bin/zentiro"

        def portable_copy(root):
            folder = f"{root}/games/Zentiro"
            os.makedirs(folder)
            shutil.copy2(f"{self.prefix}/bin/zentiro", folder)
            shutil.copy2(f"{self.prefix}/share/zentiro/Zentiro.clb", folder)
            # As a build leaves it: a read-only champions file is refused as tampered with.
            os.chmod(f"{folder}/Zentiro.clb", 0o644)
            self.player.own(f"{root}/games")
            return f"{folder}/zentiro"

        # (case, how the game is laid out, XDG_DATA_HOME relative to HOME or None,
        #  whether the files go to the data folder)
        cases = [
            ("read-only install", read_only_install, None, True),
            ("read-only install, XDG_DATA_HOME set", read_only_install, "data", True),
            ("install in the player's own prefix", writable_install, None, True),
            ("portable copy", portable_copy, None, False),
        ]
        for name, lay_out, data_home, to_data_folder in cases:
            with self.subTest(case=name):
                root = tempfile.mkdtemp(dir=self.tmp)
                os.chmod(root, 0o755)
                home = f"{root}/home"
                os.makedirs(home)
                self.player.own(home)
                executable = lay_out(root)
                before = snapshot(self.prefix)
                extra = {"XDG_DATA_HOME": f"{home}/{data_home}"} if data_home else {}
                folder = self.run_game(executable, home, extra)
                self.assertEqual(snapshot(self.prefix), before, "the install was changed")
                data = (f"{home}/{data_home}" if data_home else f"{home}/.local/share") + "/zentiro"
                if not to_data_folder:
                    self.assertEqual(folder, os.path.dirname(executable))
                    self.assertFalse(os.path.exists(data))
                    continue
                self.assertEqual(folder, data)
                self.assertEqual(stat.S_IMODE(os.stat(data).st_mode), 0o700)
                self.assertEqual(stat.S_IMODE(os.stat(os.path.dirname(data)).st_mode), 0o700)
                self.assertEqual(os.stat(data).st_uid, self.player.uid)
                with open(f"{data}/Zentiro.clb", "rb") as f:
                    self.assertEqual(f.read(), initial, "the champions file is not the initial one")
                self.assertEqual(stat.S_IMODE(os.stat(f"{data}/Zentiro.clb").st_mode), 0o600)
                self.assertEqual(sorted(n for n in os.listdir(data) if not n.startswith(".")),
                                 ["Zentiro.clb", "Zentiro.ini"])
                self.assertEqual(os.listdir(os.path.dirname(executable)), ["zentiro"])


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--cmake", default="cmake")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
