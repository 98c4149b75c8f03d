#!/usr/bin/env python3
"""A loopback HTTPS server that misbehaves on request, for the TLS client tests.

Usage: tls-server.py DIR
Makes a self-signed certificate for "localhost" in DIR (cert.pem, key.pem,
and cert.der for the test to trust), listens on 127.0.0.1, writes "PORT
SILENT_PORT OTHER_PORT" to DIR/ports, and serves until killed or idle for an
hour. The silent port accepts and never answers, so a handshake waits there;
the other port serves the same with a certificate of its own, never trusted.
Paths: /list.m3u a small list; /redirect a redirect to /list.m3u; /slow-head
a header a byte every half second; /head-flood headers without end;
/big-body a body of 8 MiB.
"""
import os
import socket
import ssl
import subprocess
import sys
import threading
import time

LIST = b"#EXTM3U\r\nhttp://127.0.0.1:9/one.mp3\r\n"
last_activity = time.monotonic()


def reply(conn, path):
    if path == "/list.m3u":
        conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Type: audio/x-mpegurl\r\nContent-Length: %d\r\n\r\n" % len(LIST) + LIST)
    elif path == "/redirect":
        conn.sendall(b"HTTP/1.0 302 Found\r\nLocation: /list.m3u\r\nContent-Length: 0\r\n\r\n")
    elif path == "/slow-head":
        conn.sendall(b"HTTP/1.0 200 OK\r\n")
        while True:
            conn.sendall(b"X")
            time.sleep(0.5)
    elif path == "/head-flood":
        conn.sendall(b"HTTP/1.0 200 OK\r\n")
        line = b"X-Fill: " + b"a" * 1000 + b"\r\n"
        while True:
            conn.sendall(line * 16)
    elif path == "/big-body":
        conn.sendall(b"HTTP/1.0 200 OK\r\n\r\n")
        piece = b"#" * 65536
        for _ in range(128):
            conn.sendall(piece)
    else:
        conn.sendall(b"HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n")


def serve(context, raw):
    global last_activity
    last_activity = time.monotonic()
    try:
        raw.settimeout(30)
        with context.wrap_socket(raw, server_side=True) as conn:
            request = b""
            while b"\r\n\r\n" not in request and len(request) < 65536:
                data = conn.recv(4096)
                if not data:
                    return
                request += data
            path = request.split(b" ", 2)[1].decode("latin-1")
            reply(conn, path)
            try:
                conn.unwrap()
            except (OSError, ssl.SSLError):
                pass
    except (OSError, ssl.SSLError, IndexError):
        pass
    finally:
        raw.close()


def silent(listener):
    held = []
    while True:
        conn, _ = listener.accept()
        held.append(conn)


def make_context(folder, name):
    cert, key = os.path.join(folder, name + ".pem"), os.path.join(folder, name + "-key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                    "-days", "2", "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost",
                    "-addext", "extendedKeyUsage=serverAuth"], check=True, capture_output=True)
    subprocess.run(["openssl", "x509", "-in", cert, "-outform", "der", "-out", os.path.join(folder, name + ".der")],
                   check=True, capture_output=True)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    return context


def listen():
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    return listener


def accept_loop(context, listener):
    listener.settimeout(60)
    while time.monotonic() - last_activity < 3600:
        try:
            raw, _ = listener.accept()
        except socket.timeout:
            continue
        threading.Thread(target=serve, args=(context, raw), daemon=True).start()


def main():
    folder = sys.argv[1]
    trusted, other = make_context(folder, "cert"), make_context(folder, "other")
    listener, quiet, other_listener = listen(), listen(), listen()
    threading.Thread(target=silent, args=(quiet,), daemon=True).start()
    threading.Thread(target=accept_loop, args=(other, other_listener), daemon=True).start()
    ports = os.path.join(folder, "ports")
    with open(ports + ".part", "w") as f:
        f.write("%d %d %d\n" % tuple(s.getsockname()[1] for s in (listener, quiet, other_listener)))
    os.rename(ports + ".part", ports)
    accept_loop(trusted, listener)


if __name__ == "__main__":
    main()
