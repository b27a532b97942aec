#!/usr/bin/python3
"""A session bus that answers only its first clients: stalling_bus.py SOCKET BUS_ADDRESS N.

Listens on the unix socket SOCKET; the first N clients to connect are passed through to the
real bus at BUS_ADDRESS (unix:path=... only), byte for byte; every later client's connection is
taken and never answered, as by a bus that has stopped. Prints "ready" once it listens; ends
on SIGTERM.
"""
import os
import signal
import socket
import sys
import threading


def pipe(source, sink):
    try:
        while data := source.recv(65536):
            sink.sendall(data)
    except OSError:
        pass
    for end in (source, sink):
        try:
            end.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


def main():
    path, address, answered = sys.argv[1], sys.argv[2], int(sys.argv[3])
    real = address.split("unix:path=", 1)[1].split(",", 1)[0]
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(path)
    server.listen(16)
    signal.signal(signal.SIGTERM, lambda *_: os._exit(0))
    print("ready", flush=True)
    stalled = []
    while True:
        client, _ = server.accept()
        if answered > 0:
            answered -= 1
            upstream = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            upstream.connect(real)
            for a, b in ((client, upstream), (upstream, client)):
                threading.Thread(target=pipe, args=(a, b), daemon=True).start()
        else:
            stalled.append(client)  # kept open, never read


if __name__ == "__main__":
    main()
