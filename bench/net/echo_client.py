# Opens 2000 connections in turn to the echo server named by PORT, sending
# a short message on each and reading its echo.
import os
import socket

server = ("127.0.0.1", int(os.environ["PORT"]))
echoed = 0
for _ in range(2000):
    conn = socket.create_connection(server)
    conn.sendall(b"ping from the client")
    echoed += len(conn.recv(8192))
    conn.close()
print(echoed)
