#!/usr/bin/env python3
"""Test certificates, made with openssl at test time.

    make_certs.py DIR

Writes into DIR (PEM files):
  ca.pem, ca.key                  a test CA
  trusted.pem, trusted.key        a server certificate for 127.0.0.1 and localhost, issued by ca
  mismatch.pem, mismatch.key      a server certificate for another host name, issued by ca
  untrusted.pem, untrusted.key    a server certificate for 127.0.0.1 from a CA of its own
then DIR/done; on failure DIR/failed with the reason. (A Linux program started from a Windows
program under Wine has no exit code or output that the caller could read.)
"""

import os
import shutil
import subprocess
import sys


def openssl(*args, cwd):
    program = shutil.which("openssl") or "/usr/bin/openssl"
    subprocess.run([program, *args], cwd=cwd, check=True, capture_output=True)


def make_ca(folder, name):
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", f"{name}.key", "-out", f"{name}.pem",
            "-days", "2", "-subj", f"/CN=Atualizador {name} test CA",
            "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign",
            cwd=folder)


def make_server(folder, name, ca, alt_names):
    with open(os.path.join(folder, f"{name}.ext"), "w", encoding="ascii") as f:
        f.write(f"subjectAltName={alt_names}\nbasicConstraints=CA:FALSE\n"
                "keyUsage=critical,digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n")
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", f"{name}.key", "-out", f"{name}.csr",
            "-subj", "/CN=127.0.0.1", cwd=folder)
    openssl("x509", "-req", "-in", f"{name}.csr", "-CA", f"{ca}.pem", "-CAkey", f"{ca}.key", "-CAcreateserial",
            "-out", f"{name}.leaf", "-days", "2", "-extfile", f"{name}.ext", cwd=folder)
    # The server sends its certificate with the issuing CA after it.
    with open(os.path.join(folder, f"{name}.pem"), "wb") as out:
        for part in (f"{name}.leaf", f"{ca}.pem"):
            with open(os.path.join(folder, part), "rb") as f:
                out.write(f.read())


def main():
    folder = sys.argv[1]
    devnull = os.open(os.devnull, os.O_RDWR)
    for fd in (0, 1, 2):
        os.dup2(devnull, fd)
    try:
        make_ca(folder, "ca")
        make_ca(folder, "other")
        # Wine's host-name check compares the name only with dNSName entries, so 127.0.0.1 is
        # also listed as a DNS name, next to the proper IP address entry.
        names = "IP:127.0.0.1,DNS:127.0.0.1,DNS:localhost"
        make_server(folder, "trusted", "ca", names)
        make_server(folder, "mismatch", "ca", "DNS:outro.example")
        make_server(folder, "untrusted", "other", names)
        marker, text = "done", "ok"
    except Exception as e:  # reported to the caller through the marker file
        detail = getattr(e, "stderr", b"") or b""
        marker, text = "failed", f"{e}\n{detail.decode(errors='replace')}"
    temporary = os.path.join(folder, marker + ".tmp")
    with open(temporary, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(temporary, os.path.join(folder, marker))


if __name__ == "__main__":
    main()
