#!/usr/bin/env python3
"""Slow-drip clients against the ad server while the load runs.

    slow_drip.py PORT COUNT

Opens COUNT connections to 127.0.0.1:PORT and sends each one byte of a request head every
1.5 seconds, a head that never ends. A connection the server closes is opened again at once, so
COUNT drips go on for the whole run. Prints "ready" once all are open; on SIGTERM prints
"cut N" (connections the server closed) and exits.
"""
import resource
import selectors
import signal
import socket
import sys
import time

HEAD = b"GET /get_app_cliente?id=1&version=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: "
EVERY = 1.5


def main():
    port, count = int(sys.argv[1]), int(sys.argv[2])
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, min(hard, count + 100)), hard))
    stop = []
    signal.signal(signal.SIGTERM, lambda *_: stop.append(True))
    sel = selectors.DefaultSelector()
    sent = {}

    def connect():
        s = socket.create_connection(("127.0.0.1", port))
        s.setblocking(False)
        sel.register(s, selectors.EVENT_READ)
        sent[s] = 0
        return s

    conns = [connect() for _ in range(count)]
    print("ready", flush=True)
    cut = 0
    next_round = time.monotonic()
    while not stop:
        now = time.monotonic()
        if now >= next_round:
            for s in list(conns):
                byte = HEAD[sent[s]:sent[s] + 1] or b"a"
                try:
                    s.send(byte)
                    sent[s] += 1
                except OSError:
                    pass
            next_round += EVERY
        for key, _ in sel.select(timeout=max(0.0, min(0.2, next_round - time.monotonic()))):
            s = key.fileobj
            try:
                data = s.recv(4096)
            except OSError:
                data = b""
            if data:
                continue  # an answer (a refusal): the server closes next
            sel.unregister(s)
            s.close()
            conns.remove(s)
            del sent[s]
            cut += 1
            try:
                conns.append(connect())
            except OSError:
                pass
    print(f"cut {cut}", flush=True)


main()
