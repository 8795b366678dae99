# Accepts one connection and counts the bytes that arrive until it closes,
# taking at most 8192 bytes a call as the interpreter's reads do.
import socket

listener = socket.socket(socket.AF_INET6, socket.SOCK_STREAM)
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 0)
listener.bind(("::", 0))
listener.listen(16)
print(listener.getsockname()[1], flush=True)
conn, _ = listener.accept()
total = 0
while True:
    data = conn.recv(8192)
    if not data:
        break
    total += len(data)
print(total)
