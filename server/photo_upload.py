#!/usr/bin/python3
"""Zentiro photo upload: the FTP drop box behind the game's shared upload account.

The account is built into every copy of the game, so the FTP side trusts nobody: it takes
one file per STOR, named NICK.jpg in the upload folder, into a private spool file in the
incoming folder (never the served photo store), cuts it off past the size limit, and before
it answers the transfer hands the file to `zentiro-server photo-intake`, which keeps it in
the photo store only for a member who logged in at the club from the same address lately,
re-encoded. Every spool file is deleted when its transfer ends, whatever became of it.

    python3 photo_upload.py --listen 127.0.0.1:2121 --data DIR --server zentiro-server \\
        --user NAME --password-file FILE [--database URI] [more options]
    python3 photo_upload.py --config FILE

The password comes from --password-file or the environment variable ZENTIRO_FTP_PASSWORD,
never from the command line. A config file holds "name = value" lines with the long option
names (without "--"); options given on the command line win. With --server-config, the data
folder, the database and the photo limits come from the server's own configuration file
unless given here, and the intake reads that file too.

Under systemd it takes its listening socket from socket activation (LISTEN_FDS) when there
is one, so that a port below 1024 needs no privilege, and it reports readiness and stopping
through NOTIFY_SOCKET.
"""

import argparse
import logging
import os
import posixpath
import signal
import socket
import subprocess
import sys
import tempfile

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler, PassiveDTP
from pyftpdlib.servers import ThreadedFTPServer

logger = logging.getLogger("zentiro-photo-upload")

# How long the server's intake may take before the upload is answered as failed; below the
# game's 10 s wait for a reply.
INTAKE_TIMEOUT = 8


def parse_duration(text):
    """Seconds of "30", "30s", "15m", "1h", "1d", "250ms" (as the server reads them);
    ValueError otherwise."""
    text = text.strip()
    for unit, scale in (("ms", 0.001), ("s", 1), ("m", 60), ("h", 3600), ("d", 86400)):
        if text.endswith(unit):
            value = text[:-len(unit)]
            break
    else:
        value, scale = text, 1
    if not value.isdigit() or int(value) <= 0:
        raise ValueError("not a duration: %r" % text)
    return int(value) * scale


def notify(address, message):
    """Tells systemd how the service stands, by the NOTIFY_SOCKET protocol; nothing without
    an address."""
    if not address:
        return
    if address.startswith("@"):
        address = "\0" + address[1:]
    try:
        with socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM | socket.SOCK_CLOEXEC) as channel:
            channel.connect(address)
            channel.sendall(message.encode("utf-8"))
    except OSError as error:
        logger.error("cannot notify systemd: %s", error)


def activated_socket():
    """The listening socket systemd passed for this process (socket activation), or None."""
    if os.environ.get("LISTEN_PID") != str(os.getpid()):
        return None
    count = os.environ.get("LISTEN_FDS", "0")
    for name in ("LISTEN_PID", "LISTEN_FDS", "LISTEN_FDNAMES"):
        os.environ.pop(name, None)
    if not count.isdigit() or int(count) == 0:
        return None
    if int(count) != 1:
        raise SystemExit("photo_upload: expected one listening socket from systemd, got %s"
                         % count)
    listener = socket.socket(fileno=3)
    listener.set_inheritable(False)
    return listener


def upload_name(cwd, argument, folder):
    """The file name a STOR argument asks for within the upload folder, or None.

    Only a plain name in the upload folder counts: no "." or ".." steps, no backslashes, no
    sub-folder. The path is judged as sent, before any normalisation could turn "../x.jpg"
    into "x.jpg".
    """
    if not argument or "\\" in argument or "\0" in argument:
        return None
    if any(step in (".", "..") for step in argument.split("/")):
        return None
    path = argument if argument.startswith("/") else posixpath.join(cwd, argument)
    while "//" in path:
        path = path.replace("//", "/")
    if not path.startswith(folder):
        return None
    name = path[len(folder):]
    if not name or "/" in name or not name.endswith(".jpg"):
        return None
    return name


class Upload:
    """One STOR in progress: its spool file and what it asked to be."""

    def __init__(self, path, name, address):
        self.path = path
        self.name = name
        self.address = address

    def discard(self):
        try:
            os.unlink(self.path)
        except FileNotFoundError:
            pass


class PhotoDTP(DTPHandler):
    """Data channel that stops an upload past the size limit and runs the intake before the
    transfer is answered, so an accepted photo is served by the time the client hears 226."""

    limit = 1024 * 1024

    def use_sendfile(self):
        return False  # this channel only receives

    def handle_read(self):
        DTPHandler.handle_read(self)
        if (not self._closed and self.receive and
                self.tot_bytes_received > self.limit):
            self._resp = ("552 The photo is larger than %d bytes." % self.limit,
                          logger.info)
            self.transfer_finished = False
            self.close()

    def close(self):
        channel = self.cmd_channel
        upload = getattr(channel, "upload", None)
        if (not self._closed and self.receive and upload is not None and
                self.transfer_finished and self._resp and
                self._resp[0].startswith("226")):
            # Written through to the file the intake reads; closed by the base class.
            if self.file_obj is not None and not self.file_obj.closed:
                self.file_obj.flush()
            self._resp = channel.intake(upload)
        DTPHandler.close(self)


class PhotoHandler(FTPHandler):
    """Control channel of the drop box: store only, one named photo per STOR."""

    dtp_handler = PhotoDTP
    passive_dtp = PassiveDTP
    banner = "Zentiro photo upload"
    # Set from the options before serving.
    spool = None
    folder = "/"
    server_binary = None
    intake_options = ()

    def __init__(self, *args, **kwargs):
        FTPHandler.__init__(self, *args, **kwargs)
        self.upload = None
        self._stor_argument = None

    def pre_process_command(self, line, cmd, arg):
        # STOR's argument as sent; pyftpdlib normalises it into a path on the way.
        self._stor_argument = arg if cmd == "STOR" else None
        return FTPHandler.pre_process_command(self, line, cmd, arg)

    def ftp_STOU(self, line):
        self.respond("502 Only STOR NICK.jpg is taken.")

    def ftp_APPE(self, file):
        self.respond("502 Only STOR NICK.jpg is taken.")

    def ftp_REST(self, line):
        self.respond("502 Only STOR NICK.jpg is taken.")

    def ftp_STOR(self, file, mode="w"):
        name = upload_name(self.fs.cwd, self._stor_argument, self.folder)
        if name is None:
            self.respond("553 Only a file NICK.jpg in the upload folder is taken.")
            return None
        self._discard_upload()
        descriptor, path = tempfile.mkstemp(dir=self.spool, prefix=".upload-")
        os.close(descriptor)
        self.upload = Upload(path, name, self.remote_ip)
        try:
            target = open(path, "wb")
        except OSError:
            self._discard_upload()
            self.respond("451 Local error; try again later.")
            return None
        if self.data_channel is not None:
            self.respond("125 Data connection already open. Transfer starting.")
            self.data_channel.file_obj = target
            self.data_channel.enable_receiving(self._current_type, "STOR")
        else:
            self.respond("150 File status okay. About to open data connection.")
            self._in_dtp_queue = (target, "STOR")
        return path

    def intake(self, upload):
        """Runs the server's intake on a finished upload; the reply to send."""
        command = [self.server_binary, "photo-intake", *self.intake_options,
                   "--from", upload.address, upload.name]
        try:
            with open(upload.path, "rb") as photo:
                done = subprocess.run(command, stdin=photo, capture_output=True,
                                      timeout=INTAKE_TIMEOUT, check=False)
        except (OSError, subprocess.TimeoutExpired) as error:
            logger.error("photo %s from %s: intake failed: %s",
                         upload.name, upload.address, error)
            return ("451 The photo could not be taken in; try again later.", logger.info)
        finally:
            self._discard_upload()
        said = done.stdout.decode("utf-8", "replace").strip()
        if done.returncode == 0:
            logger.info("photo %s from %s: accepted", upload.name, upload.address)
            return ("226 Photo accepted.", logger.info)
        if done.returncode == 3:
            logger.info("photo %s from %s: %s", upload.name, upload.address, said)
            reason = said.split(":", 1)[-1].strip() or "refused"
            return ("550 Photo refused: %s." % reason, logger.info)
        logger.error("photo %s from %s: intake failed (%s): %s", upload.name,
                     upload.address, done.returncode,
                     done.stderr.decode("utf-8", "replace").strip())
        return ("451 The photo could not be taken in; try again later.", logger.info)

    def _discard_upload(self):
        if self.upload is not None:
            self.upload.discard()
            self.upload = None

    def on_file_received(self, file):
        self._discard_upload()

    def on_incomplete_file_received(self, file):
        self._discard_upload()

    def on_disconnect(self):
        self._discard_upload()


def read_config(path):
    """Options of a config file as command-line arguments."""
    arguments = []
    for name, value in read_settings(path).items():
        arguments += ["--" + name, value]
    return arguments


# Settings of the server's configuration file that the upload shares, as its own option names.
SHARED_SERVER_SETTINGS = ("data", "database", "photo-max-size", "photo-login-window")


def read_settings(path):
    """The "name = value" lines of a configuration file as a dict; SystemExit when a line is
    malformed or the file cannot be read."""
    settings = {}
    try:
        with open(path, encoding="utf-8") as config:
            for number, line in enumerate(config, 1):
                line = line.strip()
                if not line or line.startswith("#"):
                    continue
                if "=" not in line:
                    raise SystemExit("%s:%d: expected name = value" % (path, number))
                name, value = (part.strip() for part in line.split("=", 1))
                settings[name] = value
    except OSError as error:
        raise SystemExit("photo_upload: cannot read %s: %s" % (path, error.strerror))
    return settings


def parse_options(argv):
    parser = argparse.ArgumentParser(
        description="Zentiro photo upload: FTP drop box for the game's photo uploads.")
    parser.add_argument("--config", help="file of 'name = value' lines with these options")
    parser.add_argument("--server-config",
                        help="the server's configuration file: data, database and the photo "
                             "limits from there, and the intake reads it")
    parser.add_argument("--listen", default="127.0.0.1:2121",
                        help="HOST:PORT to serve (default 127.0.0.1:2121; port 0 picks one)")
    parser.add_argument("--passive-ports",
                        help="FIRST-LAST ports for data connections (default: any free one)")
    parser.add_argument("--masquerade-address",
                        help="address told to clients for data connections (behind NAT)")
    parser.add_argument("--data", help="the server's data folder (incoming/ and photos/)")
    parser.add_argument("--database", help="the server's PostgreSQL URI, if it uses one")
    parser.add_argument("--server", help="the zentiro-server executable")
    parser.add_argument("--user", help="the upload account's user name")
    parser.add_argument("--password-file",
                        help="file holding the account's password (else the environment "
                             "variable ZENTIRO_FTP_PASSWORD)")
    parser.add_argument("--folder", default="/",
                        help="the upload folder the game stores NICK.jpg in (default /)")
    parser.add_argument("--connections-per-address", type=int, default=3,
                        help="open connections one address may hold (default 3)")
    parser.add_argument("--connections", type=int, default=64,
                        help="open connections in all (default 64)")
    parser.add_argument("--idle-timeout", default="30s",
                        help="a connection that sends nothing this long is closed (default 30s)")
    parser.add_argument("--photo-max-size", type=int, default=1024 * 1024,
                        help="largest upload in bytes (default 1048576)")
    parser.add_argument("--photo-login-window", default="15m",
                        help="the member's login from the uploading address must be this "
                             "recent (default 15m)")
    parser.add_argument("--log", default="-", help="log file, or - for standard error")
    options = parser.parse_args(argv)
    if options.config:
        given = parser.parse_args(read_config(options.config))
        # The command line wins over the file.
        defaults = vars(parser.parse_args([]))
        for name, value in vars(options).items():
            if value == defaults[name] and name != "config":
                setattr(options, name, getattr(given, name))
    if options.server_config:
        # Relative paths in it are the server's, taken from the file's folder.
        shared = read_settings(options.server_config)
        folder = os.path.dirname(os.path.abspath(options.server_config))
        defaults = vars(parser.parse_args([]))
        for name in SHARED_SERVER_SETTINGS:
            attribute = name.replace("-", "_")
            if name in shared and getattr(options, attribute) == defaults[attribute]:
                value = shared[name]
                if name == "data":
                    value = os.path.join(folder, value)
                elif name == "photo-max-size":
                    value = int(value) if value.isdigit() else -1
                setattr(options, attribute, value)
    for required in ("data", "server", "user"):
        if not getattr(options, required):
            parser.error("--%s is required" % required.replace("_", "-"))
    try:
        options.idle_seconds = parse_duration(options.idle_timeout)
        parse_duration(options.photo_login_window)
    except ValueError as error:
        parser.error(str(error))
    if options.connections_per_address < 1 or options.connections < 1:
        parser.error("connection limits must be at least 1")
    if options.photo_max_size < 1:
        parser.error("--photo-max-size must be at least 1")
    return options


def read_password(options):
    if options.password_file:
        with open(options.password_file, encoding="utf-8") as secret:
            return secret.readline().rstrip("\r\n")
    password = os.environ.pop("ZENTIRO_FTP_PASSWORD", None)
    if not password:
        raise SystemExit("photo_upload: give the password with --password-file or "
                         "ZENTIRO_FTP_PASSWORD")
    return password


def main(argv):
    # Taken out of the environment: the intake's server is no service of its own.
    notify_socket = os.environ.pop("NOTIFY_SOCKET", None)
    listener = activated_socket()
    options = parse_options(argv)
    password = read_password(options)
    # Uploads and logs are the server user's alone, like its data folder.
    os.umask(0o077)
    logging.basicConfig(
        level=logging.INFO, format="%(asctime)s %(name)s %(message)s",
        filename=None if options.log == "-" else options.log)

    data = os.path.abspath(options.data)
    incoming = os.path.join(data, "incoming")
    folder = "/" + options.folder.strip("/")
    folder = folder if folder == "/" else folder + "/"
    # The folder the game changes into must exist; it stays empty.
    os.makedirs(os.path.join(incoming, folder.strip("/")), mode=0o700, exist_ok=True)
    os.chmod(incoming, 0o700)
    # Spool files a killed server left behind.
    for leftover in os.listdir(incoming):
        if leftover.startswith(".upload-"):
            os.unlink(os.path.join(incoming, leftover))

    authorizer = DummyAuthorizer()
    # Change folder and store: enough to upload, nothing to list, read, rename or delete.
    authorizer.add_user(options.user, password, incoming, perm="ew")

    PhotoHandler.authorizer = authorizer
    PhotoHandler.spool = incoming
    PhotoHandler.folder = folder
    PhotoHandler.server_binary = options.server
    PhotoHandler.timeout = options.idle_seconds
    server_config = ([] if not options.server_config else
                     ["--config", os.path.abspath(options.server_config)])
    PhotoHandler.intake_options = server_config + ["--data", data,
                                   "--photo-login-window", options.photo_login_window,
                                   "--photo-max-size", str(options.photo_max_size)]
    if options.database:
        PhotoHandler.intake_options += ["--database", options.database]
    if options.masquerade_address:
        PhotoHandler.masquerade_address = options.masquerade_address
    if options.passive_ports:
        first, last = (int(port) for port in options.passive_ports.split("-", 1))
        PhotoHandler.passive_ports = range(first, last + 1)
    PhotoDTP.timeout = options.idle_seconds
    PhotoDTP.limit = options.photo_max_size
    PassiveDTP.timeout = options.idle_seconds

    if listener is not None:
        server = ThreadedFTPServer(listener, PhotoHandler)
        host = listener.getsockname()[0]
    else:
        host, port = options.listen.rsplit(":", 1)
        server = ThreadedFTPServer((host.strip("[]"), int(port)), PhotoHandler)
    server.max_cons = options.connections
    server.max_cons_per_ip = options.connections_per_address

    def stop(signum, frame):
        notify(notify_socket, "STOPPING=1")
        raise SystemExit(0)

    signal.signal(signal.SIGTERM, stop)
    print("photo upload serving ftp://%s:%d (incoming %s)" %
          (host, server.address[1], incoming), flush=True)
    notify(notify_socket, "READY=1\nSTATUS=Serving ftp://%s:%d" % (host, server.address[1]))
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    main(sys.argv[1:])
