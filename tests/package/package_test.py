#!/usr/bin/env python3
"""The Debian packages as an operator and a player get them.

scripts/package builds zentiro and zentiro-server; each is unpacked with dpkg-deb -x into a
temporary root and run from there: the game offscreen with a HOME of its own, the server and
the photo upload by their units' ExecStart lines, as the unit's system user, with the
packaged configuration pointed at temporary state. lintian must find nothing, the units must
verify offline, and the maintainer scripts must create the user, enable the units and leave
the data alone except on purge (run in a mount namespace of their own, over throwaway copies
of /etc and /var/lib).
"""
import argparse
import ftplib
import glob
import os
import pwd
import re
import shlex
import shutil
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.request

ARGS = None
UNITS = ("zentiro-server.service", "zentiro-photo-upload.service", "zentiro-photo-upload.socket")
SERVICES = ("zentiro-server.service", "zentiro-photo-upload.service")
# systemd-analyze's exposure score (0 best, 10 worst) each service must stay at or below.
MOST_EXPOSURE = 2.0


def wait_for(predicate, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if predicate():
            return True
        time.sleep(0.05)
    return predicate()


def read(path):
    with open(path, encoding="utf-8", errors="replace") as text:
        return text.read()


def unit_value(path, key):
    """The last value of key in a unit file (later lines win, as in systemd)."""
    value = None
    with open(path, encoding="utf-8") as unit:
        for line in unit:
            if line.startswith(key + "="):
                value = line[len(key) + 1:].strip()
    return value


def set_settings(path, changes):
    """Rewrites a "name = value" file: changed names get their new value (commented-out
    defaults stay comments), new names are added."""
    lines, done = [], set()
    with open(path, encoding="utf-8") as config:
        for line in config:
            name = line.split("=", 1)[0].strip()
            if "=" in line and not line.lstrip().startswith("#") and name in changes:
                lines.append("%s = %s\n" % (name, changes[name]))
                done.add(name)
            else:
                lines.append(line)
    lines += ["%s = %s\n" % (n, v) for n, v in changes.items() if n not in done]
    with open(path, "w", encoding="utf-8") as config:
        config.writelines(lines)


class Notifications:
    """A NOTIFY_SOCKET of our own: what the service tells systemd."""

    def __init__(self, folder):
        self.path = os.path.join(folder, "notify")
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        self.sock.bind(self.path)
        os.chmod(self.path, 0o777)  # the service user writes to it
        self.sock.settimeout(0.2)
        self.messages = []

    def wait(self, word, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if any(word in m.split("\n") for m in self.messages):
                return True
            try:
                self.messages.append(self.sock.recv(4096).decode())
            except socket.timeout:
                pass
        return any(word in m.split("\n") for m in self.messages)

    def close(self):
        self.sock.close()


class Packages(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.out = ARGS.out
        started = time.monotonic()
        env = dict(os.environ)
        subprocess.run([os.path.join(ARGS.source, "scripts/package"), cls.out], check=True,
                       env=env, stdout=sys.stdout, stderr=sys.stderr)
        print("package build: %.0f s" % (time.monotonic() - started), flush=True)
        cls.debs = {}
        for name in ("zentiro", "zentiro-server"):
            found = [f for f in glob.glob(os.path.join(cls.out, name + "_*.deb"))]
            assert len(found) == 1, found
            cls.debs[name] = found[0]
        cls.tmp = tempfile.mkdtemp(prefix="zentiro-package-")
        os.chmod(cls.tmp, 0o755)  # the service user reaches the unpacked programs
        cls.root = os.path.join(cls.tmp, "root")
        cls.control = {}
        for name, deb in cls.debs.items():
            subprocess.run(["dpkg-deb", "-x", deb, cls.root], check=True)
            control = os.path.join(cls.tmp, "control-" + name)
            subprocess.run(["dpkg-deb", "-e", deb, control], check=True)
            cls.control[name] = control
        for folder, dirs, files in os.walk(cls.root):
            os.chmod(folder, 0o755)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def field(self, name, key):
        return subprocess.run(["dpkg-deb", "-f", self.debs[name], key], check=True,
                              capture_output=True, text=True).stdout.strip()

    # ---------------------------------------------------------------- what the packages hold

    def test_contents_and_relations(self):
        game_depends = self.field("zentiro", "Depends")
        # libcurl whether the game links it or loads it at run time.
        self.assertRegex(game_depends, r"(^|, )libcurl4( |,|$)")
        self.assertIn("qt6-qpa-plugins", game_depends)
        server_depends = self.field("zentiro-server", "Depends")
        for needed in ("python3", "python3-pyftpdlib", "libsystemd0", "libpq5", "libsqlite3-0"):
            self.assertIn(needed, server_depends)
        self.assertTrue(os.access(os.path.join(self.root, "usr/games/zentiro"), os.X_OK))
        self.assertTrue(os.path.isfile(os.path.join(self.root, "usr/share/zentiro/Zentiro.clb")))
        with open(os.path.join(self.control["zentiro-server"], "conffiles")) as conffiles:
            self.assertEqual(sorted(conffiles.read().split()),
                             ["/etc/zentiro-server/ftp-password",
                              "/etc/zentiro-server/photo-upload.conf",
                              "/etc/zentiro-server/server.conf"])
        listing = subprocess.run(["dpkg-deb", "-c", self.debs["zentiro-server"]], check=True,
                                 capture_output=True, text=True).stdout
        modes = {line.split()[-1]: line.split()[0] for line in listing.splitlines()}
        self.assertEqual(modes["./etc/zentiro-server/ftp-password"], "-rw-------")
        self.assertEqual(modes["./usr/libexec/zentiro-server/photo-upload"], "-rwxr-xr-x")
        for unit in UNITS:
            self.assertIn("./lib/systemd/system/" + unit, modes)

    def test_lintian_finds_nothing(self):
        if not shutil.which("lintian"):
            self.skipTest("lintian is not installed")
        done = subprocess.run(["lintian", "--fail-on", "error,warning"] +
                              list(self.debs.values()), capture_output=True, text=True)
        print("lintian:", done.stdout.strip() or "nothing", flush=True)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertNotRegex(done.stdout, r"(?m)^[EW]: ")

    # ---------------------------------------------------------------- the units, offline

    def verification_root(self):
        """The unpacked server with what systemd-analyze looks for beside it: the host's
        targets and slices, and the programs the units name outside the package."""
        root = os.path.join(self.tmp, "verify")
        if not os.path.isdir(root):
            shutil.copytree(self.root, root, symlinks=True)
            units = os.path.join(root, "lib/systemd/system")
            for pattern in ("/lib/systemd/system/*.target", "/lib/systemd/system/*.slice"):
                for path in glob.glob(pattern):
                    target = os.path.join(units, os.path.basename(path))
                    if not os.path.exists(target):
                        shutil.copy(path, target)
            os.makedirs(os.path.join(root, "bin"), exist_ok=True)
            shutil.copy("/bin/kill", os.path.join(root, "bin/kill"))
        return root

    def test_units_verify_and_are_sandboxed(self):
        if not shutil.which("systemd-analyze"):
            self.skipTest("systemd-analyze is not installed")
        root = self.verification_root()
        units = [os.path.join(root, "lib/systemd/system", u) for u in UNITS]
        done = subprocess.run(["systemd-analyze", "verify", "--man=no", "--root=" + root] + units,
                              capture_output=True, text=True)
        # A unit systemd only partly understands is still "verified": any word counts.
        self.assertEqual((done.returncode, done.stdout + done.stderr), (0, ""))
        for unit in SERVICES:
            done = subprocess.run(["systemd-analyze", "security", "--offline=true",
                                   "--root=" + root, os.path.join(root, "lib/systemd/system", unit)],
                                  capture_output=True, text=True)
            score = re.search(r"Overall exposure level for \S+: ([0-9.]+) (\w+)", done.stdout)
            self.assertIsNotNone(score, done.stdout + done.stderr)
            print("systemd-analyze security %s: %s %s" % (unit, score[1], score[2]), flush=True)
            self.assertLessEqual(float(score[1]), MOST_EXPOSURE, done.stdout)

    # ---------------------------------------------------------------- running what was unpacked

    def service_user(self):
        """The unit's user as the package's sysusers.d file makes it (in a root of its own):
        its uid and gid, used as numbers."""
        units = os.path.join(self.root, "lib/systemd/system")
        user = unit_value(os.path.join(units, "zentiro-server.service"), "User")
        self.assertEqual(user, unit_value(os.path.join(units, "zentiro-photo-upload.service"),
                                          "User"))
        if os.geteuid() != 0:
            return None
        accounts = os.path.join(self.tmp, "accounts")
        if not os.path.isdir(accounts):
            os.makedirs(os.path.join(accounts, "etc"))
            subprocess.run(["systemd-sysusers", "--root=" + accounts,
                            os.path.join(self.root, "usr/lib/sysusers.d/zentiro-server.conf")],
                           check=True, capture_output=True)
        with open(os.path.join(accounts, "etc/passwd")) as passwd:
            for line in passwd:
                fields = line.split(":")
                if fields[0] == user:
                    self.assertEqual(fields[5], "/var/lib/zentiro-server")
                    return int(fields[2]), int(fields[3])
        self.fail("the sysusers.d file makes no user %s" % user)

    def as_service_user(self, command):
        """command run as the service user with the unit's bounds that a plain process can
        have: no new privileges and no capabilities."""
        ids = self.service_user()
        if ids is None:
            return command
        uid, gid = ids
        return ["setpriv", "--reuid=%d" % uid, "--regid=%d" % gid, "--clear-groups",
                "--no-new-privs", "--inh-caps=-all", "--bounding-set=-all", "--"] + command

    def give(self, path):
        ids = self.service_user()
        if ids is None:
            return
        for folder, dirs, files in os.walk(path):
            for name in [folder] + [os.path.join(folder, n) for n in dirs + files]:
                os.lchown(name, *ids)

    def exec_start(self, unit, replacements):
        """The unit's ExecStart as arguments, its paths moved into the unpacked root."""
        line = unit_value(os.path.join(self.root, "lib/systemd/system", unit), "ExecStart")
        self.assertIsNotNone(line)
        arguments = []
        for word in shlex.split(line):
            for old, new in replacements.items():
                word = word.replace(old, new)
            if word.startswith("/usr/") and os.path.exists(self.root + word):
                word = self.root + word
            arguments.append(word)
        return arguments

    def state(self, name):
        """A configuration folder and a data folder for one run, as the unit has them."""
        run = tempfile.mkdtemp(prefix=name + "-", dir=self.tmp)
        os.chmod(run, 0o755)
        config = os.path.join(run, "etc")
        shutil.copytree(os.path.join(self.root, "etc/zentiro-server"), config)
        data = os.path.join(run, "state")
        os.makedirs(data, mode=0o700)  # StateDirectory= makes it so
        self.give(data)
        set_settings(os.path.join(config, "server.conf"),
                     {"listen": "127.0.0.1:0", "admin-listen": "127.0.0.1:0", "data": data})
        return run, config, data

    def test_game_runs_from_the_package(self):
        home = tempfile.mkdtemp(prefix="home-", dir=self.tmp)
        os.chmod(home, 0o755)
        player = []
        if os.geteuid() == 0:
            nobody = pwd.getpwnam("nobody")
            os.chown(home, nobody.pw_uid, nobody.pw_gid)
            player = ["setpriv", "--reuid=%d" % nobody.pw_uid, "--regid=%d" % nobody.pw_gid,
                      "--clear-groups", "--"]
        env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
        env.update({"HOME": home, "QT_QPA_PLATFORM": "offscreen", "LANG": "C.UTF-8"})
        settings = os.path.join(home, ".local/share/zentiro/Zentiro.ini")
        with tempfile.TemporaryFile(dir=self.tmp) as log:
            game = subprocess.Popen(player + [os.path.join(self.root, "usr/games/zentiro")],
                                    env=env, cwd=home, stdout=subprocess.DEVNULL, stderr=log)
            try:
                self.assertTrue(wait_for(lambda: os.path.exists(settings) or
                                         game.poll() is not None, 60))
                self.assertIsNone(game.poll(), "the game ended by itself")
                game.send_signal(signal.SIGTERM)
                game.wait(timeout=60)
            finally:
                if game.poll() is None:
                    game.kill()
                    game.wait()
            log.seek(0)
            said = log.read().decode(errors="replace")
        self.assertEqual(game.returncode, 0, said)
        # The initial champions table came from the package's data folder.
        with open(os.path.join(self.root, "usr/share/zentiro/Zentiro.clb"), "rb") as packaged, \
                open(os.path.join(home, ".local/share/zentiro/Zentiro.clb"), "rb") as copied:
            self.assertEqual(packaged.read(), copied.read())

    def start(self, command, run, extra_env=None, pass_fds=()):
        """Starts a service's command with a NOTIFY_SOCKET and standard error as its journal
        stream; returns the process, its notifications and its output files."""
        notifications = Notifications(run)
        out = open(os.path.join(run, "stdout"), "w+b")
        err = open(os.path.join(run, "stderr"), "w+b")
        info = os.fstat(err.fileno())
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("NOTIFY_", "LISTEN_", "JOURNAL_"))}
        env.update({"NOTIFY_SOCKET": notifications.path,
                    "JOURNAL_STREAM": "%d:%d" % (info.st_dev, info.st_ino), "LANG": "C.UTF-8"})
        env.update(extra_env or {})
        process = subprocess.Popen(command, env=env, stdout=out, stderr=err, cwd="/",
                                   pass_fds=pass_fds)
        self.addCleanup(notifications.close)
        self.addCleanup(out.close)
        self.addCleanup(err.close)
        self.addCleanup(lambda: process.poll() is None and (process.kill(), process.wait()))
        return process, notifications, out, err

    def stop(self, process, notifications, unit):
        """SIGTERM, as systemctl stop sends it: STOPPING=1 and a clean end in the unit's
        time."""
        timeout = unit_value(os.path.join(self.root, "lib/systemd/system", unit),
                             "TimeoutStopSec")
        self.assertRegex(timeout, r"^[0-9]+s$")
        started = time.monotonic()
        process.send_signal(signal.SIGTERM)
        code = process.wait(timeout=int(timeout[:-1]))
        self.assertTrue(notifications.wait("STOPPING=1", 5), notifications.messages)
        self.assertEqual(code, 0)
        return time.monotonic() - started

    def test_server_runs_by_its_unit(self):
        run, config, data = self.state("server")
        command = self.exec_start("zentiro-server.service",
                                  {"/etc/zentiro-server/server.conf":
                                   os.path.join(config, "server.conf")})
        self.assertEqual(command[0], os.path.join(self.root, "usr/bin/zentiro-server"))
        process, notifications, out, err = self.start(self.as_service_user(command), run)
        self.assertTrue(notifications.wait("READY=1", 30),
                        "no READY=1: %s" % read(os.path.join(run, "stderr")))
        lines = read(os.path.join(run, "stdout"))
        port = int(re.search(r"serving http://127\.0\.0\.1:(\d+)", lines)[1])
        admin = int(re.search(r"metrics +http://127\.0\.0\.1:(\d+)/metrics", lines)[1])
        with urllib.request.urlopen("http://127.0.0.1:%d/paths.txt" % port, timeout=10) as r:
            self.assertEqual(r.status, 200)
        request = urllib.request.Request("http://127.0.0.1:%d/club" % port, data=b"label1=0")
        with urllib.request.urlopen(request, timeout=10) as r:
            self.assertEqual(r.read(), b"$0$")
        with urllib.request.urlopen("http://127.0.0.1:%d/metrics" % admin, timeout=10) as r:
            figures = r.read().decode()
        self.assertIn('zentiro_http_requests_total{route="club",status="200"} 1', figures)
        self.assertIn("zentiro_club_members 0", figures)
        taken = self.stop(process, notifications, "zentiro-server.service")
        print("zentiro-server stopped in %.2f s" % taken, flush=True)
        # The access log went to the journal, not into the data folder.
        journal = read(os.path.join(run, "stderr"))
        self.assertRegex(journal, r'"GET /paths.txt" 200')
        self.assertFalse(os.path.exists(os.path.join(data, "access.log")))
        # Everything it made is the service user's alone.
        ids = self.service_user()
        for name in ("zentiro.db", "photos", "paths.txt"):
            info = os.stat(os.path.join(data, name))
            self.assertEqual(stat.S_IMODE(info.st_mode) & 0o077, 0, name)
            if ids:
                self.assertEqual((info.st_uid, info.st_gid), ids, name)

    def test_photo_upload_runs_by_its_unit(self):
        run, config, data = self.state("upload")
        credentials = os.path.join(run, "credentials")
        os.makedirs(credentials)
        shutil.copy(os.path.join(config, "ftp-password"), credentials)
        self.give(credentials)
        set_settings(os.path.join(config, "photo-upload.conf"), {
            "server-config": os.path.join(config, "server.conf"),
            "server": os.path.join(self.root, "usr/bin/zentiro-server")})
        command = self.exec_start("zentiro-photo-upload.service", {
            "/etc/zentiro-server/photo-upload.conf": os.path.join(config, "photo-upload.conf"),
            "%d": credentials})
        # Socket activation as systemd does it: the listening socket is descriptor 3.
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.bind(("127.0.0.1", 0))
        listener.listen(16)
        port = listener.getsockname()[1]
        self.addCleanup(listener.close)
        script = 'exec 3<&%d; LISTEN_PID=$$ LISTEN_FDS=1 exec "$@"' % listener.fileno()
        process, notifications, out, err = self.start(
            ["sh", "-c", script, "sh"] + self.as_service_user(command), run,
            pass_fds=(listener.fileno(),))
        self.assertTrue(notifications.wait("READY=1", 30),
                        "no READY=1: %s" % read(os.path.join(run, "stderr")))
        settings = {}
        for line in read(os.path.join(config, "photo-upload.conf")).splitlines():
            if "=" in line and not line.lstrip().startswith("#"):
                name, value = (part.strip() for part in line.split("=", 1))
                settings[name] = value
        with open(os.path.join(config, "ftp-password")) as secret:
            password = secret.readline().rstrip("\n")
        ftp = ftplib.FTP()
        ftp.connect("127.0.0.1", port, timeout=10)
        ftp.login(settings["user"], password)
        ftp.cwd(settings["folder"])
        # No member logged in from here: the server's intake, run from the package with the
        # server's configuration, refuses the photo.
        with tempfile.TemporaryFile() as photo:
            photo.write(b"\xff\xd8 not really a picture")
            photo.seek(0)
            with self.assertRaises(ftplib.error_perm) as refused:
                ftp.storbinary("STOR Nobody.jpg", photo)
        self.assertTrue(str(refused.exception).startswith("550 Photo refused"),
                        str(refused.exception))
        ftp.quit()
        self.assertEqual(os.listdir(os.path.join(data, "photos")), [])
        self.stop(process, notifications, "zentiro-photo-upload.service")

    # ---------------------------------------------------------------- maintainer scripts

    def test_maintainer_scripts_keep_the_data_until_purge(self):
        if os.geteuid() != 0 or not shutil.which("unshare"):
            self.skipTest("needs root and unshare for a mount namespace of its own")
        scripts = self.control["zentiro-server"]
        sysusers = os.path.join(self.root, "usr/lib/sysusers.d/zentiro-server.conf")
        # Inside the namespace: a throwaway /var/lib and a copy of /etc (accounts, unit links);
        # the package's sysusers.d file and units where systemd looks for them.
        steps = r"""
set -e
cp -a /etc "$WORK/etc"
mount --bind "$WORK/etc" /etc
for folder in /var/lib /usr/lib/sysusers.d; do
    mount -t tmpfs scratch "$folder"
done
cp "$SYSUSERS" /usr/lib/sysusers.d/
cp -a /lib/systemd/system "$WORK/units"
cp "$UNITS"/* "$WORK/units/"
mount --bind "$WORK/units" /lib/systemd/system
mkdir -p /var/lib/zentiro-server/photos
echo club > /var/lib/zentiro-server/zentiro.db
export DPKG_MAINTSCRIPT_PACKAGE=zentiro-server DPKG_MAINTSCRIPT_ARCH=$(dpkg --print-architecture)
DPKG_MAINTSCRIPT_NAME=postinst "$SCRIPTS/postinst" configure
getent passwd zentiro | cut -d: -f6
ls /etc/systemd/system/multi-user.target.wants /etc/systemd/system/sockets.target.wants
DPKG_MAINTSCRIPT_NAME=postrm "$SCRIPTS/postrm" remove
test -f /var/lib/zentiro-server/zentiro.db && echo kept after remove
DPKG_MAINTSCRIPT_NAME=postinst "$SCRIPTS/postinst" configure 2.2
DPKG_MAINTSCRIPT_NAME=postrm "$SCRIPTS/postrm" upgrade 2.2
test -f /var/lib/zentiro-server/zentiro.db && echo kept after upgrade
DPKG_MAINTSCRIPT_NAME=postrm "$SCRIPTS/postrm" purge < /dev/null
test -e /var/lib/zentiro-server || echo gone after purge
"""
        work = tempfile.mkdtemp(prefix="scripts-", dir=self.tmp)
        env = dict(os.environ, WORK=work, SCRIPTS=scripts, SYSUSERS=sysusers,
                   UNITS=os.path.join(self.root, "lib/systemd/system"))
        env.pop("DPKG_ROOT", None)
        done = subprocess.run(["unshare", "--mount", "--propagation", "private", "sh", "-c",
                               steps], env=env, capture_output=True, text=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        said = done.stdout.split("\n")
        self.assertIn("/var/lib/zentiro-server", said)
        self.assertIn("zentiro-server.service", said)
        self.assertIn("zentiro-photo-upload.service", said)
        self.assertIn("zentiro-photo-upload.socket", said)
        self.assertIn("kept after remove", said)
        self.assertIn("kept after upgrade", said)
        self.assertIn("gone after purge", said)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--out", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
