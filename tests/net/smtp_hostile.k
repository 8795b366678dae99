; The mail port against broken and hostile servers: each raises
; cannot-open, in bounded time.
send: func [name /local host port] [
    parse get-env name [copy host to ":" skip copy port to end]
    port: open reduce [to-set-word "scheme" to-lit-word "smtp" to-set-word "host" host
        to-set-word "port-id" to-integer port]
    insert port [a@example.com b@example.com "hello"]
]
probe try [send "KT_ENDLESS_LINE"]
probe try [send "KT_HALF_REPLY"]
started: now/time
probe try [send "KT_SILENT"]
waited: to-integer (now/time) - started
print either all [waited >= 11 waited < 40] ["timed out in time"] [reform ["waited" waited]]
