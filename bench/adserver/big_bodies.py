#!/usr/bin/env python3
"""Huge bodies sent to the ad server's one route that takes a body, the login form.

    big_bodies.py PORT COUNT

COUNT clients at once each send a 200 MB body (alternately chunked and with a Content-Length)
to POST /admin/login, as fast as the server takes it, and start again when the server refuses
or closes. On SIGTERM prints "sent BYTES refused N" (bytes the server's socket took, answers
seen) and exits.
"""
import signal
import socket
import sys
import threading

TOTAL = 200 * 1000 * 1000


def client(port, number, stop, tally):
    chunked = number % 2 == 0
    piece = b"x" * 65536
    head = (b"POST /admin/login HTTP/1.1\r\nHost: 127.0.0.1\r\n"
            + (b"Transfer-Encoding: chunked\r\n" if chunked else b"Content-Length: %d\r\n" % TOTAL)
            + b"Content-Type: application/x-www-form-urlencoded\r\n\r\n")
    chunk = (b"10000\r\n" + piece + b"\r\n") if chunked else piece
    while not stop.is_set():
        s = None
        try:
            s = socket.create_connection(("127.0.0.1", port))
            s.settimeout(2)
            s.sendall(head)
            sent = 0
            while sent < TOTAL and not stop.is_set():
                n = s.send(chunk)
                if n <= 0:
                    break
                sent += n
                tally["sent"] += n
        except OSError:
            pass
        if s is None:
            continue
        try:
            if s.recv(12).startswith(b"HTTP/1.1 4"):
                tally["refused"] += 1
        except OSError:
            pass
        finally:
            s.close()


def main():
    port, count = int(sys.argv[1]), int(sys.argv[2])
    stop = threading.Event()
    tally = {"sent": 0, "refused": 0}
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGTERM})
    threads = [threading.Thread(target=client, args=(port, i, stop, tally), daemon=True)
               for i in range(count)]
    for t in threads:
        t.start()
    print("ready", flush=True)
    signal.sigwait({signal.SIGTERM})
    stop.set()
    for t in threads:
        t.join(timeout=5)
    print(f"sent {tally['sent']} refused {tally['refused']}", flush=True)


main()
