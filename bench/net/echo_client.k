; Opens 2000 connections in turn to the echo server named by PORT, sending
; a short message on each and reading its echo.
server: to-url rejoin [tcp://127.0.0.1: get-env "PORT"]
echoed: 0
loop 2000 [
    conn: open server
    insert conn "ping from the client"
    echoed: echoed + length? read conn
    close conn
]
print echoed
