#!/usr/bin/env python3
"""A private RFC 3161 timestamp server on loopback for the signing test: each POSTed
request is answered by `openssl ts -reply`, signed with the given certificate.

    timestamp_server.py <certificate.pem> <key.pem> <work folder>

It takes a free port and writes its number to file descriptor 3 once it listens.
It serves until it is stopped."""

import http.server
import os
import subprocess
import sys
import tempfile

CONFIG = """\
[tsa]
default_tsa = corvella
[corvella]
serial = {work}/serial
crypto_device = builtin
signer_cert = {certificate}
signer_key = {key}
signer_digest = sha256
default_policy = 1.3.6.1.4.1.57264.1.1
digests = sha256
accuracy = secs:1
ordering = no
tsa_name = no
ess_cert_id_chain = no
ess_cert_id_alg = sha256
"""


class TimestampHandler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        request = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        with tempfile.TemporaryDirectory(dir=self.server.work) as folder:
            query = os.path.join(folder, "query.tsq")
            reply = os.path.join(folder, "reply.tsr")
            with open(query, "wb") as file:
                file.write(request)
            result = subprocess.run(["openssl", "ts", "-reply", "-config", self.server.config, "-queryfile", query,
                                     "-out", reply], capture_output=True, text=True)
            if result.returncode != 0:
                sys.stderr.write(result.stderr)
                self.send_error(500, "openssl ts -reply failed")
                return
            with open(reply, "rb") as file:
                answer = file.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(answer)))
        self.end_headers()
        self.wfile.write(answer)


def main():
    if len(sys.argv) != 4:
        print("usage: timestamp_server.py <certificate.pem> <key.pem> <work folder>", file=sys.stderr)
        sys.exit(2)
    certificate, key, work = (os.path.abspath(argument) for argument in sys.argv[1:])
    os.makedirs(work, exist_ok=True)
    with open(os.path.join(work, "serial"), "w") as serial:
        serial.write("01\n")
    config = os.path.join(work, "tsa.cnf")
    with open(config, "w") as file:
        file.write(CONFIG.format(work=work, certificate=certificate, key=key))
    server = http.server.HTTPServer(("127.0.0.1", 0), TimestampHandler)
    server.work, server.config = work, config
    with os.fdopen(3, "w") as port:
        port.write(f"{server.server_address[1]}\n")
    server.serve_forever()


if __name__ == "__main__":
    main()
