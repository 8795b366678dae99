# Pushes 256 MiB, one MiB at a time, to the sink named by PORT.
import os
import socket

sink = socket.create_connection(("127.0.0.1", int(os.environ["PORT"])))
chunk = bytes.fromhex("0123456789ABCDEF") * 131072
for _ in range(256):
    sink.sendall(chunk)
sink.close()
