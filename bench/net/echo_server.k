; Echoes one message on each of 2000 connections, one after the other.
listener: open tcp://:0
print listener/local-port
loop 2000 [
    conn: first listener
    insert conn read conn
    close conn
]
close listener
