#!/usr/bin/env python3
"""Holds idle kept-alive connections to the ad server while the load runs.

    hold_idle.py PORT COUNT

Opens COUNT connections to 127.0.0.1:PORT, makes one request on each (so each is a kept-alive
HTTP connection the server has answered) and prints "ready". Then it holds them, sending nothing,
until it gets SIGTERM; it prints "held N of COUNT" with the connections the server still kept
open, and exits.
"""
import resource
import signal
import socket
import sys


def main():
    port, count = int(sys.argv[1]), int(sys.argv[2])
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, min(hard, count + 100)), hard))
    request = b"GET /get_app_cliente?id=1&version=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGTERM})
    held = []
    for _ in range(count):
        s = socket.create_connection(("127.0.0.1", port))
        s.sendall(request)
        answer = b""
        while b"\r\n\r\n" not in answer:
            answer += s.recv(65536)
        head, _, body = answer.partition(b"\r\n\r\n")
        length = next(int(line.split(b":")[1]) for line in head.split(b"\r\n")
                      if line.lower().startswith(b"content-length:"))
        while len(body) < length:
            body += s.recv(65536)
        held.append(s)
    print("ready", flush=True)
    signal.sigwait({signal.SIGTERM})
    alive = 0
    for s in held:
        try:
            alive += s.recv(1, socket.MSG_PEEK | socket.MSG_DONTWAIT) != b""
        except BlockingIOError:
            alive += 1  # nothing to read and not closed: still held
    print(f"held {alive} of {count}", flush=True)


main()
