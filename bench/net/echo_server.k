; Echoes one message on each of 2000 connections, one after the other.
listener: open tcp://:0
listener/timeout: 60  ; the client may be slow to start on a busy machine
print listener/local-port
loop 2000 [
    conn: first listener
    insert conn read conn
    close conn
]
close listener
