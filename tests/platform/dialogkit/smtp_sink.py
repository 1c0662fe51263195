#!/usr/bin/python3
"""A local SMTP server for the mail tests.

Listens on 127.0.0.1 on a free port, prints the port on the first line of its
output and keeps every letter it takes in the folder given:
  NNN.eml      the letter as it came
  NNN.txt      what Python's own mail parser reads in it: the envelope, the
               headers decoded, the body text (line breaks as \\n) and the
               attachment names
  NNN.files/   the attachments, decoded
and one line per event in sink.log: "RCPT <peer port> <address> <code>",
"DATA <peer port> <NNN>", "AUTH <peer port> <mechanism> <ok|failed>".
Exits by itself after --lifetime seconds.
"""

import argparse
import asyncio
import email
import hmac
import logging
import os
import time
import warnings
from email import policy

from aiosmtpd.smtp import MISSING, SMTP, AuthResult, LoginPassword


class Sink:
    def __init__(self, folder, refuse, defer, login):
        self.folder = folder
        self.refuse = set(refuse)
        self.defer = set(defer)
        self.login = login  # (user, password) or None
        self.count = 0

    def log(self, *fields):
        with open(os.path.join(self.folder, "sink.log"), "a", encoding="utf-8") as f:
            f.write(" ".join(str(x) for x in fields) + "\n")

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        peer = session.peer[1]
        if address in self.refuse:
            self.log("RCPT", peer, address, 550)
            return f"550 5.1.1 <{address}>: recipient address rejected"
        if address in self.defer:
            self.log("RCPT", peer, address, 451)
            return f"451 4.3.0 <{address}>: mailbox busy, try again later"
        self.log("RCPT", peer, address, 250)
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        name = f"{self.count:03d}"
        self.store(name, envelope)
        self.log("DATA", session.peer[1], name)
        return "250 OK stored as " + name

    def store(self, name, envelope):
        path = os.path.join(self.folder, name)
        with open(path + ".eml.tmp", "wb") as f:
            f.write(envelope.content)
        message = email.message_from_bytes(envelope.content, policy=policy.default)
        files = path + ".files"
        os.makedirs(files)
        lines = [
            "Envelope-From: " + envelope.mail_from,
            "Envelope-To: " + ",".join(envelope.rcpt_tos),
        ]
        for header in ("From", "To", "Cc", "Subject", "Organization", "X-Mailer"):
            if message[header] is not None:
                lines.append(f"{header}: {message[header]}")
        body = message.get_body(preferencelist=("plain",))
        text = body.get_content() if body else ""
        lines.append("Body: " + text.replace("\r\n", "\n").replace("\n", "\\n"))
        for part in message.iter_attachments():
            filename = part.get_filename()
            lines.append("Attachment: " + filename)
            with open(os.path.join(files, filename), "wb") as f:
                f.write(part.get_content())
        with open(path + ".txt", "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        os.rename(path + ".eml.tmp", path + ".eml")

    def check_login(self, server, session, envelope, mechanism, auth_data):
        ok = isinstance(auth_data, LoginPassword) and self.login == (
            auth_data.login.decode(), auth_data.password.decode())
        self.log("AUTH", session.peer[1], mechanism, "ok" if ok else "failed")
        return AuthResult(success=ok, handled=False)

    async def auth_CRAM__MD5(self, server, args):
        challenge = f"<{os.getpid()}.{time.time()}@sink>".encode()
        response = await server.challenge_auth(challenge)
        if response is MISSING:
            return AuthResult(success=False, handled=False)
        user, _, digest = response.decode().rpartition(" ")
        expected = hmac.new(self.login[1].encode(), challenge, "md5").hexdigest()
        ok = user == self.login[0] and hmac.compare_digest(digest, expected)
        self.log("AUTH", server.session.peer[1], "CRAM-MD5", "ok" if ok else "failed")
        return AuthResult(success=ok, handled=False)


async def serve(args):
    # The sink runs without TLS on purpose; its warnings would only clutter the test output.
    warnings.simplefilter("ignore")
    logging.getLogger("mail.log").setLevel(logging.CRITICAL)
    login = tuple(args.login.split(":", 1)) if args.login else None
    sink = Sink(args.dir, args.refuse, args.defer, login)
    excluded = [] if args.cram_md5 else ["CRAM-MD5"]

    def factory():
        return SMTP(sink, hostname="sink.test", auth_required=login is not None,
                    auth_require_tls=False, authenticator=sink.check_login,
                    auth_exclude_mechanism=excluded)

    loop = asyncio.get_running_loop()
    server = await loop.create_server(factory, "127.0.0.1", 0)
    print(server.sockets[0].getsockname()[1], flush=True)
    await asyncio.sleep(args.lifetime)
    server.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dir", required=True, help="folder for the letters")
    parser.add_argument("--lifetime", type=float, default=60, help="seconds before exiting")
    parser.add_argument("--refuse", action="append", default=[], help="recipient answered 550")
    parser.add_argument("--defer", action="append", default=[], help="recipient answered 451")
    parser.add_argument("--login", help="user:password the server requires")
    parser.add_argument("--cram-md5", action="store_true", help="offer CRAM-MD5 besides PLAIN and LOGIN")
    asyncio.run(serve(parser.parse_args()))


if __name__ == "__main__":
    main()
