#!/usr/bin/env python3
"""Loopback HTTPS servers that misbehave on request, for the TLS client tests.

Usage: tls-server.py DIR [MEDIA_DIR]
Makes a test root (root.der, for the test to trust) and a certificate per
kind below with the host's openssl, listens on 127.0.0.1 with each on a port
of its own, writes "KIND PORT" lines to DIR/ports and serves until killed or
idle for an hour. Each request is logged to DIR/requests as "KIND PATH", so
a test can tell that a server it refused saw none, the name each
handshake asked for (SNI) to DIR/server-names as "KIND NAME", and each
request's Host header to DIR/hosts as "KIND HOST" ("-" for none).

Kinds: trusted (for localhost), unreachable-crl (the same, with a list of
revoked certificates on the silent port), named (for lumetra.test, in its
IDNA form münchen.test, and LONG_NAME, a name as long as DNS allows),
address (for 127.0.0.1 only), expired,
not-yet-valid, client-auth and code-signing (usages other than serving),
untrusted-root (issued by a root nobody trusts), self-signed, not-a-ca (a
leaf issued under the trusted root by a certificate that is no CA),
missing-issuer (sent without its issuer, which only the silent port would
give), cn-only (under the trusted root, naming localhost in its subject's
common name only, with no alternative names), gnutls (the trusted one,
served through GnuTLS with TLS 1.2; missing without GnuTLS) and silent
(accepts and never answers, so a handshake waits there).

Paths: /list.m3u a small list; /redirect a redirect to /list.m3u;
/slow-head a header a byte every half second; /head-flood headers without
end; /big-body a body of 8 MiB; /reset-midway a list without length cut by
a reset; /media/NAME the file NAME of MEDIA_DIR; /nested.m3u8?segment=URL
an HLS list of that one segment.

/list.m3u and /nested.m3u8 take end=close-notify (HTTP/1.0 without length,
ended by TLS's close_notify while the connection stays open), end=chunked
(HTTP/1.1 chunked, the connection kept open after the last chunk),
end=cut-record (HTTP/1.0 without length, the body's record cut in its middle
by a reset), end=cut-close (HTTP/1.0 without length, half the body, then
the connection closed in order without close_notify) or, of the gnutls kind
only, end=warning-alert (HTTP/1.0 without
length, a warning alert amid the body, the rest after it, then
close_notify) and end=fatal-alert (the same with a fatal alert amid the
body, then the connection closed).
"""
import ctypes
import functools
import os
import socket
import ssl
import struct
import subprocess
import sys
import threading
import time
import urllib.parse

LIST = b"#EXTM3U\r\nhttp://127.0.0.1:9/one.mp3\r\n"
# 253 characters in labels of at most 63.
LONG_NAME = ".".join(("a" * 63, "b" * 63, "c" * 63, "d" * 56, "test"))
last_activity = time.monotonic()
log_lock = threading.Lock()

CA_CONFIG = """[ca]
default_ca = test
[test]
database = {dir}/index.txt
new_certs_dir = {dir}/issued
serial = {dir}/serial
default_md = sha256
policy = anything
unique_subject = no
[anything]
commonName = supplied
[root]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[no_ca]
basicConstraints = critical, CA:FALSE
keyUsage = critical, keyCertSign, digitalSignature
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
[server]
basicConstraints = CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = DNS:localhost
authorityKeyIdentifier = keyid
[unreachable_crl]
basicConstraints = CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = DNS:localhost
authorityKeyIdentifier = keyid
crlDistributionPoints = URI:http://127.0.0.1:{silent}/root.crl
[issuer_elsewhere]
basicConstraints = CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = DNS:localhost
authorityKeyIdentifier = keyid
authorityInfoAccess = caIssuers;URI:http://127.0.0.1:{silent}/issuer.cer
[address]
basicConstraints = CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1
authorityKeyIdentifier = keyid
[named]
basicConstraints = CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = DNS:lumetra.test, DNS:xn--mnchen-3ya.test, DNS:{long_name}
authorityKeyIdentifier = keyid
[cn_only]
basicConstraints = CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
authorityKeyIdentifier = keyid
[client_auth]
basicConstraints = CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = clientAuth
subjectAltName = DNS:localhost
authorityKeyIdentifier = keyid
[code_signing]
basicConstraints = CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
subjectAltName = DNS:localhost
authorityKeyIdentifier = keyid
"""


class Issuer:
    """A certificate authority of openssl's "ca" command in a folder of its own."""

    def __init__(self, folder, name, silent, section="root", parent=None):
        self.folder = os.path.join(folder, name)
        os.makedirs(os.path.join(self.folder, "issued"), exist_ok=True)
        open(os.path.join(self.folder, "index.txt"), "w").close()
        with open(os.path.join(self.folder, "serial"), "w") as f:
            f.write("%016X\n" % int.from_bytes(os.urandom(8), "big"))
        self.config = os.path.join(self.folder, "ca.cnf")
        with open(self.config, "w") as f:
            f.write(CA_CONFIG.format(dir=self.folder, silent=silent, long_name=LONG_NAME))
        self.cert, self.key = make(parent or self, self.folder, "ca", "Lumetra test " + name, section,
                                   self_signed=parent is None)
        self.chain = [self.cert] + (parent.chain if parent else [])


def make(issuer, folder, name, subject, section, start=None, end=None, self_signed=False, key=None):
    """A certificate of the given extensions section, issued by issuer, for
    key (a new one when none is given); returns it and its key."""
    csr, cert = (os.path.join(folder, name + suffix) for suffix in (".csr", ".pem"))
    if key:
        run("req", "-new", "-key", key, "-out", csr, "-subj", "/CN=" + subject)
    else:
        key = os.path.join(folder, name + "-key.pem")
        run("req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr, "-subj", "/CN=" + subject)
    dates = ["-startdate", start, "-enddate", end] if start else ["-days", "2"]
    signer = ["-selfsign", "-keyfile", key] if self_signed else ["-cert", issuer.cert, "-keyfile", issuer.key]
    run("ca", "-batch", "-notext", "-config", issuer.config, "-extfile", issuer.config, "-extensions", section,
        "-in", csr, "-out", cert, *signer, *dates)
    return cert, key


def run(*args):
    subprocess.run(["openssl", *args], check=True, capture_output=True)


def make_servers(folder, silent):
    """The context of each kind, its certificate chain as the server sends it."""
    root = Issuer(folder, "root", silent)
    stranger = Issuer(folder, "stranger", silent)
    not_ca = Issuer(folder, "not-a-ca", silent, section="no_ca", parent=root)
    hidden = Issuer(folder, "hidden", silent, parent=root)
    run("x509", "-in", root.cert, "-outform", "der", "-out", os.path.join(folder, "root.der"))
    kinds = {
        "trusted": (root, "server", None, None),
        "address": (root, "address", None, None),
        "named": (root, "named", None, None),
        "unreachable-crl": (root, "unreachable_crl", None, None),
        "expired": (root, "server", "20200101000000Z", "20200102000000Z"),
        "not-yet-valid": (root, "server", "20900101000000Z", "20900102000000Z"),
        "client-auth": (root, "client_auth", None, None),
        "code-signing": (root, "code_signing", None, None),
        "untrusted-root": (stranger, "server", None, None),
        "not-a-ca": (not_ca, "server", None, None),
        "missing-issuer": (hidden, "issuer_elsewhere", None, None),
        "cn-only": (root, "cn_only", None, None),
    }
    # The servers share one key: only their certificates differ.
    key = os.path.join(folder, "server-key.pem")
    run("genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out", key)
    servers = {}
    for kind, (issuer, section, start, end) in kinds.items():
        cert, _ = make(issuer, issuer.folder, kind, "localhost", section, start, end, key=key)
        # Without its issuer, which only the silent port would give.
        chain = [cert] if kind == "missing-issuer" else [cert] + issuer.chain[:-1]
        servers[kind] = functools.partial(TlsConnection, context_for(chain, key, folder, kind))
    cert, _ = make(root, root.folder, "self-signed", "localhost", "server", self_signed=True, key=key)
    servers["self-signed"] = functools.partial(TlsConnection, context_for([cert], key, folder, "self-signed"))
    if GnutlsConnection.load():
        servers["gnutls"] = functools.partial(GnutlsConnection,
                                              GnutlsConnection.credentials(bundle_for(folder, "trusted"), key))
    return servers


def bundle_for(folder, kind):
    return os.path.join(folder, kind + "-chain.pem")


def context_for(chain, key, folder, kind):
    bundle = bundle_for(folder, kind)
    with open(bundle, "w") as out:
        for part in chain:
            with open(part) as f:
                out.write(f.read())
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(bundle, key)
    context.sni_callback = lambda tls, name, _: log_server_name(folder, kind, name)
    return context


def log_server_name(folder, kind, name):
    """Logs the name a client asked for in its handshake ("-" for none)."""
    with log_lock, open(os.path.join(folder, "server-names"), "a") as log:
        log.write("%s %s\n" % (kind, name or "-"))


class TlsConnection:
    """TLS over the raw socket through memory BIOs, so that a reply can end
    in ways a TLS socket object does not offer: close_notify with the
    connection left open, a record cut in its middle."""

    def __init__(self, context, raw):
        self.raw = raw
        self.incoming = ssl.MemoryBIO()
        self.outgoing = ssl.MemoryBIO()
        self.tls = context.wrap_bio(self.incoming, self.outgoing, server_side=True)
        self._call(self.tls.do_handshake)

    def _flush(self):
        data = self.outgoing.read()
        if data:
            self.raw.sendall(data)

    def _call(self, operation, *args):
        while True:
            try:
                result = operation(*args)
                self._flush()
                return result
            except ssl.SSLWantReadError:
                self._flush()
                data = self.raw.recv(65536)
                if not data:
                    raise ConnectionError("the client went")
                self.incoming.write(data)

    def recv(self, size):
        return self._call(self.tls.read, size)

    def sendall(self, data):
        view = memoryview(data)
        while view:
            view = view[self._call(self.tls.write, view):]

    def close_notify(self):
        """Sends close_notify and does not wait for the client's."""
        try:
            self.tls.unwrap()
        except ssl.SSLWantReadError:
            pass
        self._flush()

    def cut_record(self, data):
        """Sends the first half of the record that carries data, then resets."""
        self._flush()
        self.tls.write(data)
        record = self.outgoing.read()
        self.raw.sendall(record[:len(record) // 2])
        time.sleep(0.5)
        self.reset()

    def reset(self):
        self.raw.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))

    def close_without_notify(self):
        """Closes the connection in order, as a cut by someone on the way
        would, and waits until the client goes."""
        self._flush()
        self.raw.shutdown(socket.SHUT_WR)
        while self.raw.recv(65536):
            pass


class GnutlsConnection:
    """TLS 1.2 (all that Wine's Schannel speaks) through GnuTLS, which Wine's
    Schannel itself uses, for what Python's ssl cannot send: an alert of any
    level and description. GnuTLS comes with Wine."""

    lib = None
    AGAIN, INTERRUPTED = -28, -52
    WARNING, FATAL = 1, 2
    USER_CANCELED, INTERNAL_ERROR = 90, 80

    @classmethod
    def load(cls):
        try:
            lib = ctypes.CDLL("libgnutls.so.30")
        except OSError:
            return False
        session = ctypes.c_void_p
        lib.gnutls_record_recv.argtypes = [session, ctypes.c_void_p, ctypes.c_size_t]
        lib.gnutls_record_recv.restype = ctypes.c_ssize_t
        lib.gnutls_record_send.argtypes = [session, ctypes.c_void_p, ctypes.c_size_t]
        lib.gnutls_record_send.restype = ctypes.c_ssize_t
        lib.gnutls_handshake.argtypes = [session]
        lib.gnutls_deinit.argtypes = [session]
        lib.gnutls_bye.argtypes = [session, ctypes.c_int]
        lib.gnutls_alert_send.argtypes = [session, ctypes.c_int, ctypes.c_int]
        lib.gnutls_priority_set_direct.argtypes = [session, ctypes.c_char_p, ctypes.c_void_p]
        lib.gnutls_credentials_set.argtypes = [session, ctypes.c_int, ctypes.c_void_p]
        lib.gnutls_transport_set_int2.argtypes = [session, ctypes.c_int, ctypes.c_int]
        if lib.gnutls_global_init() != 0:
            return False
        cls.lib = lib
        return True

    @classmethod
    def credentials(cls, chain, key):
        credentials = ctypes.c_void_p()
        if (cls.lib.gnutls_certificate_allocate_credentials(ctypes.byref(credentials)) != 0 or
                cls.lib.gnutls_certificate_set_x509_key_file(credentials, chain.encode(), key.encode(), 1) != 0):
            raise RuntimeError("GnuTLS did not take the certificate")
        return credentials

    def __init__(self, credentials, raw):
        self.raw = raw
        # GnuTLS reads the descriptor itself: blocking, with the time-out in
        # the socket.
        raw.settimeout(None)
        raw.setsockopt(socket.SOL_SOCKET, socket.SO_RCVTIMEO, struct.pack("ll", 30, 0))
        self.session = ctypes.c_void_p()
        self.lib.gnutls_init(ctypes.byref(self.session), 1)  # a server
        self.lib.gnutls_priority_set_direct(self.session, b"NORMAL:-VERS-ALL:+VERS-TLS1.2", None)
        self.lib.gnutls_credentials_set(self.session, 1, credentials)  # certificates
        self.lib.gnutls_transport_set_int2(self.session, raw.fileno(), raw.fileno())
        self._call(self.lib.gnutls_handshake, self.session)

    def __del__(self):
        if self.lib and self.session:
            self.lib.gnutls_deinit(self.session)

    def _call(self, operation, *args):
        while True:
            result = operation(*args)
            if result >= 0:
                return result
            if result not in (self.AGAIN, self.INTERRUPTED):
                raise ConnectionError("GnuTLS error %d" % result)

    def recv(self, size):
        buffer = ctypes.create_string_buffer(size)
        count = self._call(self.lib.gnutls_record_recv, self.session, buffer, size)
        return buffer.raw[:count]

    def sendall(self, data):
        view = bytes(data)
        while view:
            view = view[self._call(self.lib.gnutls_record_send, self.session, view, len(view)):]

    def alert(self, level, description):
        self._call(self.lib.gnutls_alert_send, self.session, level, description)

    def close_notify(self):
        """Sends close_notify and does not wait for the client's."""
        self._call(self.lib.gnutls_bye, self.session, 1)

    def reset(self):
        self.raw.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))


def send_body(conn, body, end):
    """Sends a 200 reply of body, ended as end says (see the module's text);
    False when the connection was reset and is gone."""
    if end == "close-notify":
        conn.sendall(b"HTTP/1.0 200 OK\r\n\r\n" + body)
        conn.close_notify()
        time.sleep(20)
        return False
    if end == "chunked":
        half = len(body) // 2
        conn.sendall(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n%x\r\n%s\r\n%x\r\n%s\r\n0\r\n\r\n"
                     % (half, body[:half], len(body) - half, body[half:]))
        time.sleep(20)
        return False
    if end in ("warning-alert", "fatal-alert"):
        # An alert amid the body: a warning goes on with the rest and ends
        # at close_notify; after a fatal one the connection is closed.
        half = len(body) // 2
        conn.sendall(b"HTTP/1.0 200 OK\r\n\r\n" + body[:half])
        if end == "fatal-alert":
            conn.alert(conn.FATAL, conn.INTERNAL_ERROR)
            return False
        conn.alert(conn.WARNING, conn.USER_CANCELED)
        conn.sendall(body[half:])
        conn.close_notify()
        time.sleep(20)
        return False
    if end == "cut-close":
        conn.sendall(b"HTTP/1.0 200 OK\r\n\r\n" + body[:len(body) // 2])
        conn.close_without_notify()
        return False
    if end == "cut-record":
        conn.sendall(b"HTTP/1.0 200 OK\r\n\r\n")
        conn.cut_record(body)
        return False
    conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Length: %d\r\n\r\n" % len(body) + body)
    return True


def reply(conn, path, media):
    """Sends the reply; False when the connection is not to be closed in order."""
    query = urllib.parse.parse_qs(path.split("?", 1)[1]) if "?" in path else {}
    end = query.get("end", [""])[0]
    if path.split("?")[0] == "/list.m3u":
        return send_body(conn, LIST, end)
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
    elif path == "/reset-midway":
        conn.sendall(b"HTTP/1.0 200 OK\r\n\r\n" + LIST[:12])
        time.sleep(0.5)
        conn.reset()
        return False
    elif path.startswith("/nested.m3u8?"):
        segment = query.get("segment", [""])[0].encode()
        body = (b"#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:4\n#EXT-X-MEDIA-SEQUENCE:0\n"
                b"#EXTINF:3.0,\n" + segment + b"\n#EXT-X-ENDLIST\n")
        return send_body(conn, body, end)
    elif path.startswith("/media/") and media and "/" not in path[7:] and "\\" not in path[7:]:
        try:
            with open(os.path.join(media, path[7:]), "rb") as f:
                body = f.read()
            conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Length: %d\r\n\r\n" % len(body) + body)
        except OSError:
            conn.sendall(b"HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n")
    else:
        conn.sendall(b"HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n")
    return True


def serve(kind, connect, raw, folder, media):
    global last_activity
    last_activity = time.monotonic()
    try:
        raw.settimeout(30)
        conn = connect(raw)
        request = b""
        while b"\r\n\r\n" not in request and len(request) < 65536:
            data = conn.recv(4096)
            if not data:
                return
            request += data
        path = request.split(b" ", 2)[1].decode("latin-1")
        host = next((line.split(b":", 1)[1].strip().decode("latin-1") for line in request.split(b"\r\n")[1:]
                     if line.lower().startswith(b"host:")), "-")
        with log_lock:
            with open(os.path.join(folder, "requests"), "a") as log:
                log.write("%s %s\n" % (kind, path))
            with open(os.path.join(folder, "hosts"), "a") as log:
                log.write("%s %s\n" % (kind, host))
        if reply(conn, path, media):
            conn.close_notify()
            # Until the client goes: closing first could reset what it has
            # not read yet.
            while raw.recv(65536):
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


def listen():
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    return listener


def accept_loop(kind, connect, listener, folder, media):
    listener.settimeout(60)
    while time.monotonic() - last_activity < 3600:
        try:
            raw, _ = listener.accept()
        except socket.timeout:
            continue
        threading.Thread(target=serve, args=(kind, connect, raw, folder, media), daemon=True).start()


def main():
    folder = sys.argv[1]
    media = sys.argv[2] if len(sys.argv) > 2 else None
    quiet = listen()
    servers = make_servers(folder, quiet.getsockname()[1])
    ports = {}
    for kind, connect in servers.items():
        listener = listen()
        ports[kind] = listener.getsockname()[1]
        threading.Thread(target=accept_loop, args=(kind, connect, listener, folder, media), daemon=True).start()
    ports["silent"] = quiet.getsockname()[1]
    threading.Thread(target=silent, args=(quiet,), daemon=True).start()
    open(os.path.join(folder, "requests"), "w").close()
    open(os.path.join(folder, "server-names"), "w").close()
    open(os.path.join(folder, "hosts"), "w").close()
    path = os.path.join(folder, "ports")
    with open(path + ".part", "w") as f:
        for kind, port in ports.items():
            f.write("%s %d\n" % (kind, port))
    os.rename(path + ".part", path)
    while time.monotonic() - last_activity < 3600:
        time.sleep(60)


if __name__ == "__main__":
    main()
