#!/usr/bin/python3
"""A real SMTP server for the mail tests: aiosmtpd on 127.0.0.1 and a port the system picks
(printed as the first line of output), AUTH LOGIN required, without TLS.

Every command line the clients send (outside the message texts) and every accepted message,
parsed back by Python's email package, goes as one JSON object per line into the log file.
--refuse makes RCPT TO refuse an address; --drop-after N closes a session after its N-th
accepted message; --tls-dir offers STARTTLS with a self-signed certificate made in that folder."""

import argparse
import asyncio
import base64
import email
import email.policy
import json
import logging
import os
import signal
import ssl
import subprocess
import sys
import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

args = None
log_file = None
sessions = 0


def log(record):
    log_file.write(json.dumps(record, ensure_ascii=False) + "\n")
    log_file.flush()


class RecordingSMTP(SMTP):
    def connection_made(self, transport):
        global sessions
        sessions += 1
        self.session_no = sessions
        self.accepted = 0
        self.pending = b""
        self.in_text = False
        log({"session": self.session_no, "event": "connect"})
        super().connection_made(transport)

    def data_received(self, data):
        self.pending += data
        while b"\n" in self.pending:
            line, self.pending = self.pending.split(b"\n", 1)
            line = line.rstrip(b"\r")
            if self.in_text:
                self.in_text = line != b"."
                continue
            log({"session": self.session_no, "line": line.decode("latin-1")})
            if line.upper() == b"DATA":
                self.in_text = True
        super().data_received(data)


def text_of(message):
    body = message.get_body(preferencelist=("plain",))
    return body.get_content() if body is not None else ""


def text_bytes_of(message):
    # The text part's bytes after its transfer encoding, line ends as they were sent.
    body = message.get_body(preferencelist=("plain",))
    return body.get_payload(decode=True) if body is not None else b""


class Handler:
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in args.refuse:
            return "550 5.1.1 <%s>: Recipient address rejected" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        raw = envelope.original_content or envelope.content
        message = email.message_from_bytes(raw, policy=email.policy.default)
        attachments = []
        for part in message.iter_attachments():
            attachments.append({
                "name": part.get_filename(),
                "data": base64.b64encode(part.get_content() if isinstance(part.get_content(), bytes)
                                         else part.get_payload(decode=True)).decode("ascii"),
            })
        log({
            "session": server.session_no,
            "event": "message",
            "mail_from": envelope.mail_from,
            "rcpt": list(envelope.rcpt_tos),
            "from": str(message["From"] or ""),
            "reply_to": str(message["Reply-To"] or ""),
            "to": str(message["To"] or ""),
            "cc": str(message["Cc"] or ""),
            "subject": str(message["Subject"] or ""),
            "message_id": str(message["Message-ID"] or ""),
            "date": str(message["Date"] or ""),
            "body": text_of(message),
            "body_bytes": base64.b64encode(text_bytes_of(message)).decode("ascii"),
            "raw": base64.b64encode(raw).decode("ascii"),
            "attachments": attachments,
        })
        server.accepted += 1
        if args.drop_after and server.accepted >= args.drop_after:
            # After the answer has gone out, the server hangs up without a word.
            asyncio.get_event_loop().call_soon(server.transport.close)
        return "250 OK"


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = (isinstance(auth_data, LoginPassword) and auth_data.login == bytes.fromhex(args.user)
          and auth_data.password == bytes.fromhex(args.password))
    return AuthResult(success=ok, handled=False)


def main():
    global args, log_file
    # Login without TLS is what these tests want; the server need not warn about it.
    warnings.filterwarnings("ignore")
    logging.getLogger("mail.log").setLevel(logging.CRITICAL)
    parser = argparse.ArgumentParser()
    parser.add_argument("--user", required=True, help="login name, hex of its bytes")
    parser.add_argument("--password", required=True, help="password, hex of its bytes")
    parser.add_argument("--log", required=True)
    parser.add_argument("--refuse", action="append", default=[])
    parser.add_argument("--drop-after", type=int, default=0)
    parser.add_argument("--tls-dir")
    args = parser.parse_args()
    tls = None
    if args.tls_dir:
        key, cert = os.path.join(args.tls_dir, "key.pem"), os.path.join(args.tls_dir, "cert.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                        "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"], check=True, capture_output=True)
        tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        tls.load_cert_chain(cert, key)
    log_file = open(args.log, "a", encoding="utf-8")

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    handler = Handler()
    server = loop.run_until_complete(loop.create_server(
        lambda: RecordingSMTP(handler, hostname="mail.test", authenticator=authenticator,
                              auth_required=True, auth_require_tls=False, tls_context=tls),
        "127.0.0.1", 0))
    print(server.sockets[0].getsockname()[1], flush=True)
    loop.add_signal_handler(signal.SIGTERM, loop.stop)
    loop.run_forever()
    server.close()


if __name__ == "__main__":
    sys.exit(main())
