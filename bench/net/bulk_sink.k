; Accepts one connection and counts the bytes that arrive until it closes.
listener: open/binary tcp://:0
listener/timeout: 60  ; the client may be slow to start on a busy machine
print listener/local-port
conn: first listener
total: 0
while [data: read conn] [total: total + length? data]
print total
