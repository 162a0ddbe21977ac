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

Then, one line each, the workloads registered in WORKLOADS:
- table fill from 1 and from 16 addresses: proven connections that never send a handshake, kept
  coming for 15 s, while a newcomer from another address asks for a connection every second
  (see table_fill);
- the reassembly memory and receive-order workloads at the end of the file.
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


# ---- Connection-table fill -------------------------------------------------------------------
# Connect requests with fresh tokens from one or more addresses, each accept answered with a ping
# that carries its token (the address proven), and never a handshake, kept up for a while; every
# second a newcomer from another address asks for a connection the same way. Measured: how many
# newcomers were taken (their ping acknowledged) within 3 s and how long it took, how many of the
# filler's proofs were taken, the server's CPU over the fill and its resident memory growth.

def cpu_seconds(pid):
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def accept_of(data):
    """The host token and channel base of an accept, or None."""
    body = data[16:]
    if len(body) < 8 + 14 + 10 or body[8 + 2] != 3:
        return None
    return struct.unpack_from("<QH", body, 8 + 14)


def is_ack(data):
    body = data[16:]
    return len(body) >= 8 + 14 and body[8 + 2] == 1


def ping_proof(sender, token, base):
    return envelope(base, sender, struct.pack("<Q", token) + packet(4, 255, 0, 0, 1))


class Asker:
    """One socket asking for connections: a request every second until accepted, then a ping."""

    def __init__(self, ip, sender, port):
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.socket.bind((ip, 0))
        self.socket.setblocking(False)
        self.sender = sender
        self.to = ("127.0.0.1", port)
        self.token = 0

    def request(self):
        self.token += 1
        self.socket.sendto(envelope(0, self.sender, connect_request(self.token)), self.to)

    def answer(self):
        """Proves every accept waiting; gives the count of accepts and of acknowledgements."""
        accepts = acks = 0
        while True:
            try:
                data = self.socket.recv(2048)
            except BlockingIOError:
                return accepts, acks
            accepted = accept_of(data)
            if accepted is not None:
                self.socket.sendto(ping_proof(self.sender, *accepted), self.to)
                accepts += 1
            elif is_ack(data):
                acks += 1


def table_fill(shared, addresses, seconds=15, burst=300, per_tenth=15):
    # A server of its own, so that what an earlier workload left in its tables does not count.
    server = Server(shared.process.args[0])
    try:
        return fill_table(server, addresses, seconds, burst, per_tenth)
    finally:
        server.stop()


def fill_table(server, addresses, seconds, burst, per_tenth):
    pid = server.process.pid
    fillers = [Asker(f"127.0.6.{i + 1}", 0x7AB00000 + i, server.port) for i in range(addresses)]
    rss_before, cpu_before = rss_kib(pid), cpu_seconds(pid)
    for i in range(burst):
        fillers[i % addresses].request()
    taken = 0
    waits = []
    probes = 0
    start = time.time()
    next_fill = next_probe = start
    probe = None
    while time.time() < start + seconds:
        now = time.time()
        for f in fillers:
            taken += f.answer()[1]
        if now >= next_fill:
            for i in range(per_tenth):
                fillers[i % addresses].request()
            next_fill += 0.1
        if probe is None and now >= next_probe:
            probes += 1
            probe = (Asker("127.0.7.1", 0x7AC00000 + probes, server.port), now, now)
            probe[0].request()
            next_probe += 1.0
        if probe is not None:
            asker, since, asked = probe
            if asker.answer()[1]:
                waits.append(now - since)
                asker.socket.close()
                probe = None
            elif now - since > 3:
                asker.socket.close()
                probe = None
            elif now - asked >= 1:
                asker.request()
                probe = (asker, since, now)
        time.sleep(0.001)
    cpu = (cpu_seconds(pid) - cpu_before) / (time.time() - start) * 100
    growth = rss_kib(pid) - rss_before
    for f in fillers:
        f.socket.close()
    waits.sort()
    median = f"{waits[len(waits) // 2] * 1000:.0f} ms" if waits else "-"
    worst = f"{waits[-1] * 1000:.0f} ms" if waits else "-"
    return (f"newcomers taken {len(waits)}/{probes} (median {median}, worst {worst}), filler proofs taken "
            f"{taken}, server CPU {cpu:.1f} % of a core, RSS {growth / 1024:+.1f} MiB")


# (name, function): each function takes a started Server and gives a line of text.
WORKLOADS = []
WORKLOADS.append(("table fill from 1 address", lambda server: table_fill(server, 1)))
WORKLOADS.append(("table fill from 16 addresses", lambda server: table_fill(server, 16)))


def main():
    binaries = sys.argv[1:] or [str(ROOT / "build/release/server/program/marlinvale_server")]
    print(f"{'binary':50} {'spoof replies':>14} {'reply bytes':>12} {'ratio':>7} {'RSS growth, 4 x 2.5 MB':>24}")
    extra = []
    for binary in binaries:
        server = Server(binary)
        try:
            datagrams, received, sent = spoof(server)
            growth = fragments(server)
        finally:
            server.stop()
        print(f"{binary[-50:]:50} {datagrams:>14} {received:>12} {received / sent:>7.2f} {growth / 1024:>20.1f} MiB")
        for name, workload in WORKLOADS:
            # A fresh server each, so that no workload pays for another's leftovers.
            server = Server(binary)
            try:
                extra.append(f"{binary[-50:]:50} {name}: {workload(server)}")
            finally:
                server.stop()
    for line in extra:
        print(line)


# ---- reassembly memory and receive order ----


def proven_connection(server, address, sender, client_token):
    """A connection that answered the server's accept: (socket, sender id, host token, channel base)."""
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind((address, 0))
    s.settimeout(2)
    s.sendto(envelope(0, sender, connect_request(client_token)), ("127.0.0.1", server.port))
    data, _ = s.recvfrom(2048)
    token, base = struct.unpack_from("<QH", data[16:], 8 + 14)
    return s, sender, token, base


def send_packets(server, conn, packets, per_datagram=4, pause_every=100):
    """Sends the packets (channel, id, index, count, payload) on a connection's data channel, paced
    to stay within the socket buffers (2 ms after every pause_every datagrams)."""
    s, sender, token, base = conn
    for at in range(0, len(packets), per_datagram):
        datagram = struct.pack("<Q", token) + b"".join(
            packet(6, channel, pid & 0xFFFF, index, count, payload)
            for channel, pid, index, count, payload in packets[at:at + per_datagram])
        s.sendto(envelope(base + 2, sender, datagram), ("127.0.0.1", server.port))
        if (at // per_datagram) % pause_every == pause_every - 1:
            time.sleep(0.002)


def answers_ping(server, conn, ping_id=0x7777):
    """Whether the server still acknowledges a ping on a connection (a dropped one does not)."""
    s, sender, token, base = conn
    s.settimeout(0.05)
    try:
        while True:
            s.recvfrom(2048)
    except (socket.timeout, BlockingIOError):
        pass
    s.sendto(envelope(base, sender, struct.pack("<Q", token) + packet(4, 255, ping_id, 0, 1)),
             ("127.0.0.1", server.port))
    end = time.time() + 0.5
    while time.time() < end:
        try:
            data, _ = s.recvfrom(2048)
        except socket.timeout:
            continue
        at = 16 + 8
        while at + 14 <= len(data):
            length, kind, channel, pid = struct.unpack_from("<HBBH", data, at)
            if kind == 1 and channel == 255 and pid == ping_id:
                return True
            at += max(length, 14)
    return False


def zero_length_memory(server, connections=16, per_channel=1000):
    """16 connections without a handshake (4 addresses) each send zero-length fragments of
    messages that never complete (their first fragment never comes) on sub-channels 1 to 7; the
    server's resident memory growth and the connections dropped for their reassembly cap."""
    before = rss_kib(server.process.pid)
    conns = [proven_connection(server, f"127.0.0.{4 + k % 4}", 0x2E400000 + k, 0x3000 + k)
             for k in range(connections)]
    for conn in conns:
        packets = [(1 + c, i, 1 + i, 40960, b"") for i in range(per_channel) for c in range(7)]
        send_packets(server, conn, packets, per_datagram=60)
    time.sleep(2)
    growth = rss_kib(server.process.pid) - before
    dropped = sum(0 if answers_ping(server, conn) else 1 for conn in conns)
    for conn in conns:
        conn[0].close()
    return (f"{connections} x {7 * per_channel} empty fragments: RSS growth {growth / 1024:.1f} MiB, "
            f"{dropped} connections dropped")


def server_cpu_s(server):
    return cpu_seconds(server.process.pid)


def reversed_window_cpu(server, windows=800, window=100, per_connection=100):
    """Connections without a handshake send windows of 100 fragments (what fits below the cap
    before admission), each window one message, first in id order and then in descending order,
    a fresh connection every 100 windows (a datagram lost on loopback would hold its connection's
    list until the cap drops it); the server's CPU time per packet for each order, their ratio,
    and how many connections answered a ping at the end."""
    payload = bytes(256)
    figures = []
    answered = 0
    for descending in (False, True):
        idle_start = server_cpu_s(server)
        time.sleep(1)
        idle_rate = server_cpu_s(server) - idle_start
        start_cpu = server_cpu_s(server)
        start = time.time()
        for first in range(0, windows, per_connection):
            k = first // per_connection + (100 if descending else 0)
            conn = proven_connection(server, f"127.0.1.{1 + k}", 0x2E500000 + k, 0x4000 + k)
            for w in range(per_connection):
                order = range(window - 1, -1, -1) if descending else range(window)
                send_packets(server, conn, [(1, w * window + i, i, window, payload) for i in order],
                             pause_every=25)
            time.sleep(0.05)
            answered += 1 if answers_ping(server, conn) else 0
            conn[0].close()
        cpu = server_cpu_s(server) - start_cpu - idle_rate * (time.time() - start)
        figures.append(max(cpu, 0.0) * 1e6 / (windows * window))
    ratio = figures[1] / figures[0] if figures[0] > 0 else float("nan")
    return (f"server CPU per packet in order {figures[0]:.2f} us, descending {figures[1]:.2f} us "
            f"(x{ratio:.2f}), {answered} of {2 * windows // per_connection} connections kept")


WORKLOADS.append(("zero-length fragment memory", zero_length_memory))
WORKLOADS.append(("reversed-window CPU", reversed_window_cpu))


if __name__ == "__main__":
    main()
