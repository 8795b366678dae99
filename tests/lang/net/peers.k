; tcp ports against peers written with Python's socket module (peers.peer.py):
; a peer that closes after a few bytes, one that resets, one that accepts
; and then neither speaks nor reads, an IPv6-only echo server, a bulk
; transfer both ways, and a peer that calls back the script's listener
; over IPv4 and IPv6.
show: func [label value] [print [label mold :value]]
error-id: func [code /local e] [e: disarm try code  rejoin [e/type "/" e/id]]
peer: func [name] [to-url rejoin [tcp://127.0.0.1: get-env name]]

print "-- a peer that closes"
p: open peer "CLOSES"
show "its bytes" read p
show "then none" read p
show "and none again" read p
show "wait answers at once" same? p wait [p 20]
close p

print "-- a peer that resets"
p: open peer "RESETS"
p/timeout: 5
insert p "hello"
show "read" read p
show "writing after the reset" port? insert p "anyone there?"
show "and again" port? insert p "hello?"
close p

print "-- a peer that accepts and never speaks"
p: open peer "SILENT"
p/timeout: 1
show "read" error-id [read p]
show "read/part" read/part p 100
show "wait" wait [p 1]
big: head insert/dup copy #{} #{0123456789ABCDEF} 4194304
n: write-io p big length? big
show "a write it never reads stops" reduce [n > 0 n < length? big]
close p

print "-- IPv6"
p: open compose [scheme: 'tcp host: "::1" port-id: (to-integer get-env "ECHO6")]
show "fields" reduce [p/remote-ip p/port-id = to-integer get-env "ECHO6"]
insert p "over six"
show "echo" read p
close p
p: open to-url rejoin ["tcp://[::1]:" get-env "ECHO6"]
show "bracketed address" p/port-id = to-integer get-env "ECHO6"
close p
show "IPv4 to an IPv6-only peer" error-id [open peer "ECHO6"]

print "-- 8 MiB each way"
p: open/binary peer "BULK"
insert p head insert/dup copy #{} #{0123456789ABCDEF} 1048576
got: copy #{}
while [data: read p] [append got data]
show "received" length? got
print ["sha1" enbase/base checksum/secure got 16]
close p

print "-- a stream read in pieces that are all kept: text, binary and /part"
p: open peer "STREAM"
p/timeout: 20
pieces: copy []
n: 0
while [
    n: n + 1
    data: case [n // 3 = 0 [read/part/binary p 5000]  n // 3 = 1 [read/binary p]  true [read p]]
] [
    append/only pieces data
    if n // 50 = 0 [recycle]
]
close p
recycle
got: copy #{}
foreach piece pieces [append got to-binary piece]
show "kept" reduce [length? got  (length? pieces) > 1000  string? pick pieces 2  binary? pick pieces 3]
print ["sha1" enbase/base checksum/secure got 16]

print "-- a peer calling the script's listener"
listener: open tcp://:0
listener/timeout: 20
p: open peer "CALLBACK"
insert p form listener/local-port
loop 2 [
    c: first listener
    c/timeout: 20
    print [read c "from" c/remote-ip]
    insert c "welcome"
    close c
]
close p close listener
