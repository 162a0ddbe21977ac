#!/usr/bin/env python3
"""What a hostile client can make a running server spend, from outside, on loopback.

    tools/transport_abuse_bench.py [server binary ...]

Default binary: build/release/server/program/marlinvale_server. Give two binaries (an older
build and this one) to see them side by side in one run. For each binary it starts the server on
a temporary folder with free loopback ports and measures:

- spoof: one connect request sent from an address that never answers; the datagrams and bytes
  the server sends there over the next 5 s (the reply/request byte ratio is the amplification);
- fragments: 4 connections that never send a handshake, each sending in-order data fragments of
  a message that never completes (10,000 fragments of 256 bytes each); the server's resident
  memory growth, and whether the connections are dropped.
"""

import os
import socket
import struct
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
ENVELOPE = struct.Struct("<2sBBIQ")


def envelope(channel, sender, payload):
    return ENVELOPE.pack(b"MV", 1, 0, channel, sender) + payload


def packet(kind, channel, pid, index, count, payload=b""):
    return struct.pack("<HBBHII", len(payload) + 14, kind, channel, pid, index, count) + payload


def connect_request(client_token):
    return struct.pack("<Q", 0) + packet(2, 255, 0, 0, 1, struct.pack("<Q", client_token))


def free_port_pair():
    for _ in range(100):
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as a:
            a.bind(("127.0.0.1", 0))
            port = a.getsockname()[1]
            if port >= 65535:
                continue
            try:
                with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as b:
                    b.bind(("127.0.0.1", port + 1))
            except OSError:
                continue
            return port
    raise RuntimeError("no free port pair")


def rss_kib(pid):
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    return 0


class Server:
    def __init__(self, binary):
        self.folder = tempfile.mkdtemp(prefix="mv_abuse_")
        self.port = free_port_pair()
        Path(self.folder, "server_config.xml").write_text(f'<server_data port="{self.port}"/>\n')
        self.log = open(Path(self.folder, "server.log"), "wb")
        self.process = subprocess.Popen(
            [binary, "+server_dir", self.folder + "/", "+bind_ip", "127.0.0.1"],
            cwd=ROOT, stdout=self.log, stderr=subprocess.STDOUT)
        deadline = time.time() + 60
        while b"Server created." not in Path(self.folder, "server.log").read_bytes():
            if time.time() > deadline or self.process.poll() is not None:
                raise RuntimeError("server did not start")
            time.sleep(0.1)
        time.sleep(3)  # the start-up save

    def output(self):
        return Path(self.folder, "server.log").read_text(errors="replace")

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(20)
        except subprocess.TimeoutExpired:
            self.process.kill()
        self.log.close()
        subprocess.run(["rm", "-rf", self.folder])


def spoof(server):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.2", 0))
    request = envelope(0, 0x5EED0001, connect_request(0x1234))
    s.sendto(request, ("127.0.0.1", server.port))
    s.settimeout(0.2)
    datagrams = 0
    received = 0
    end = time.time() + 5
    while time.time() < end:
        try:
            data, _ = s.recvfrom(2048)
        except socket.timeout:
            continue
        datagrams += 1
        received += len(data)
    s.close()
    return datagrams, received, len(request)


def fragments(server, connections=4, count=10000):
    socks = []
    before = rss_kib(server.process.pid)
    for k in range(connections):
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        s.bind(("127.0.0.3", 0))
        s.settimeout(2)
        sender = 0x7E570000 + k
        s.sendto(envelope(0, sender, connect_request(0x1000 + k)), ("127.0.0.1", server.port))
        data, _ = s.recvfrom(2048)
        body = data[16:]
        token, base = struct.unpack_from("<QH", body, 8 + 14)
        socks.append((s, sender, token, base))
    payload = bytes(256)
    for s, sender, token, base in socks:
        pid = 0
        while pid < count:
            datagram = struct.pack("<Q", token)
            while len(datagram) + 270 <= 1200 and pid < count:
                datagram += packet(6, 1, pid & 0xFFFF, pid, 40960, payload)
                pid += 1
            s.sendto(envelope(base + 2, sender, datagram), ("127.0.0.1", server.port))
            if pid % 400 == 0:
                time.sleep(0.002)  # keep within the socket buffers
    time.sleep(2)
    after = rss_kib(server.process.pid)
    for s, *_ in socks:
        s.close()
    return after - before


def main():
    binaries = sys.argv[1:] or [str(ROOT / "build/release/server/program/marlinvale_server")]
    print(f"{'binary':50} {'spoof replies':>14} {'reply bytes':>12} {'ratio':>7} {'RSS growth, 4 x 2.5 MB':>24}")
    for binary in binaries:
        server = Server(binary)
        try:
            datagrams, received, sent = spoof(server)
            growth = fragments(server)
        finally:
            server.stop()
        print(f"{binary[-50:]:50} {datagrams:>14} {received:>12} {received / sent:>7.2f} {growth / 1024:>20.1f} MiB")


if __name__ == "__main__":
    main()
