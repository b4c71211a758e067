#!/usr/bin/python3
"""A POP3 or SMTP server that misbehaves as the mail tests ask, on 127.0.0.1 and a port the
system picks (printed as the first line of output). Any user name and password log in.

POP3 serves two messages: message 1 as --mode makes it, message 2 a small ordinary mail.
  plain         message 1 is an ordinary mail too
  endless-line  TOP 1 0 answers "+OK" and then bytes without a line end, until the client goes
  huge          LIST 1 announces 128 MiB (and RETR 1 would send them)
  liar          LIST 1 announces 600 bytes, RETR 1 sends 128 MiB of short lines
  trickle       RETR 1 sends one short line every 100 ms, without end
SMTP answers RSET as --mode makes it:
  plain         "250 OK"
  endless-line  "250 " and then bytes without a line end
  endless-reply "250-" lines without end
--tls-dir offers STLS (POP3) or STARTTLS (SMTP) with a certificate for 127.0.0.1 made in that
folder (cert.pem), which the client must be told to trust.

Every command line received goes into the log file as one JSON object per line, with its
session number; so do the number of bytes each endless answer sent before the client went and
the messages a POP3 QUIT deleted."""

import argparse
import json
import os
import socket
import socketserver
import ssl
import subprocess
import sys
import threading
import time

HUGE = 128 * 1024 * 1024

args = None
tls = None
log_lock = threading.Lock()
sessions = 0


def log(record):
    with log_lock:
        with open(args.log, "a", encoding="utf-8") as f:
            f.write(json.dumps(record) + "\n")


def mail(name):
    return ("From: sender@example.org\r\nTo: me@example.org\r\nSubject: %s\r\nMessage-ID: <%s@hostile.test>\r\n"
            "Date: Mon, 1 Jan 2024 10:00:00 +0000\r\n\r\nThe text of %s.\r\n" % (name, name, name)).encode()


class Session(socketserver.BaseRequestHandler):
    def setup(self):
        global sessions
        with log_lock:
            sessions += 1
            self.number = sessions
        self.sock = self.request
        self.reader = self.sock.makefile("rb")
        log({"session": self.number, "event": "connect"})

    def send(self, data):
        self.sock.sendall(data)

    def line(self, text):
        self.send(text.encode() + b"\r\n")

    def endless(self, piece):
        """Sends `piece` until the client goes; logs how many bytes went."""
        sent = 0
        try:
            while True:
                self.send(piece)
                sent += len(piece)
        except OSError:
            pass
        log({"session": self.number, "event": "endless", "bytes": sent})

    def start_tls(self):
        self.sock = tls.wrap_socket(self.sock, server_side=True)
        self.reader = self.sock.makefile("rb")

    def commands(self):
        while True:
            raw = self.reader.readline(65536)
            if not raw:
                return
            command = raw.rstrip(b"\r\n").decode("latin-1")
            log({"session": self.number, "line": command})
            yield command

    def handle(self):
        try:
            (self.pop3 if args.protocol == "pop3" else self.smtp)()
        except OSError:
            pass

    def pop3(self):
        messages = {1: mail("first"), 2: mail("second")}
        if args.mode == "huge":
            messages[1] = None
        deleted = set()
        self.line("+OK hostile POP3 ready")
        for command in self.commands():
            words = command.split()
            verb = words[0].upper() if words else ""
            number = int(words[1]) if len(words) > 1 and words[1].isdigit() else 0
            if verb == "CAPA":
                self.send(b"+OK\r\nUSER\r\n" + (b"STLS\r\n" if tls else b"") + b".\r\n")
            elif verb == "STLS" and tls:
                self.line("+OK begin TLS")
                self.start_tls()
            elif verb in ("USER", "PASS"):
                self.line("+OK")
            elif verb == "STAT":
                self.line("+OK 2 1000")
            elif verb == "LIST" and number in messages:
                size = {"huge": HUGE, "liar": 600}.get(args.mode) if number == 1 else None
                self.line("+OK %d %d" % (number, size if size is not None else len(messages[number])))
            elif verb == "TOP" and number in messages:
                if number == 1 and args.mode == "endless-line":
                    self.send(b"+OK\r\n")
                    return self.endless(b"A" * 65536)
                text = messages[number] or mail("first")
                self.send(b"+OK\r\n" + text.split(b"\r\n\r\n")[0] + b"\r\n\r\n.\r\n")
            elif verb == "RETR" and number in messages:
                if number == 1 and args.mode in ("huge", "liar"):
                    self.send(b"+OK\r\n" + mail("first").split(b"\r\n\r\n")[0] + b"\r\n\r\n")
                    return self.endless(b"x" * 78 + b"\r\n")
                if number == 1 and args.mode == "trickle":
                    self.send(b"+OK\r\n")
                    while True:
                        self.send(b"more\r\n")
                        time.sleep(0.1)
                self.send(b"+OK\r\n" + messages[number] + b".\r\n")
            elif verb == "DELE" and number in messages:
                deleted.add(number)
                self.line("+OK")
            elif verb == "QUIT":
                log({"session": self.number, "event": "update", "deleted": sorted(deleted)})
                self.line("+OK bye")
                return
            else:
                self.line("-ERR no")

    def smtp(self):
        self.line("220 hostile ESMTP")
        for command in self.commands():
            verb = command.split(" ")[0].upper()
            if verb == "EHLO":
                self.send(b"250-hostile\r\n" + (b"250-STARTTLS\r\n" if tls and not isinstance(self.sock, ssl.SSLSocket)
                                                else b"") + b"250 AUTH LOGIN\r\n")
            elif verb == "STARTTLS" and tls:
                self.line("220 go ahead")
                self.start_tls()
            elif verb == "AUTH":
                self.line("334 VXNlcm5hbWU6")
                next(self.commands(), None)
                self.line("334 UGFzc3dvcmQ6")
                next(self.commands(), None)
                self.line("235 OK")
            elif verb == "RSET" and args.mode == "endless-line":
                self.send(b"250 ")
                return self.endless(b"A" * 65536)
            elif verb == "RSET" and args.mode == "endless-reply":
                return self.endless(b"250-more\r\n" * 4096)
            elif verb == "DATA":
                self.line("354 go on")
                while True:
                    raw = self.reader.readline(65536)
                    if not raw or raw.rstrip(b"\r\n") == b".":
                        break
                log({"session": self.number, "event": "message"})
                self.line("250 OK")
            elif verb == "QUIT":
                self.line("221 bye")
                return
            else:
                self.line("250 OK")


def main():
    global args, tls
    parser = argparse.ArgumentParser()
    parser.add_argument("--protocol", choices=("pop3", "smtp"), required=True)
    parser.add_argument("--mode", default="plain")
    parser.add_argument("--log", required=True)
    parser.add_argument("--tls-dir")
    args = parser.parse_args()
    if args.tls_dir:
        key, cert = os.path.join(args.tls_dir, "key.pem"), os.path.join(args.tls_dir, "cert.pem")
        if not os.path.exists(cert):
            subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                            "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"],
                           check=True, capture_output=True)
        tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        tls.load_cert_chain(cert, key)
    socketserver.ThreadingTCPServer.daemon_threads = True
    socketserver.ThreadingTCPServer.allow_reuse_address = True
    server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), Session)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
