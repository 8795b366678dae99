; A tcp client and listener in one script: the fields each kind fills in,
; accepting with first, reads with /part, the delivery modes a port is
; opened with, end of stream, and the errors of a tcp port.
show: func [label value] [print [label mold :value]]
error-id: func [code /local e] [e: disarm try code  rejoin [e/type "/" e/id]]
url-to: func [port] [append copy tcp://localhost: port/local-port]
; Reads until n bytes have come, however the network splits them.
take: func [port n /local out] [
    out: copy #{}
    while [n > length? out] [append out read/binary/part port n - length? out]
    out
]

print "-- listener, client and the accepted port"
listener: open tcp://:0
show "listener" reduce [listener/scheme listener/port-id listener/local-ip listener/remote-ip]
show "listener port chosen" listener/local-port > 0
show "listener state" reduce [listener/state/flags listener/state/func listener/state/with]
client: open url-to listener
server: first listener
show "client" reduce [client/scheme client/remote-ip client/host client/local-ip]
show "client ports" reduce [client/port-id = listener/local-port client/remote-port = client/port-id]
show "accepted" reduce [server/remote-ip server/local-port = listener/local-port server/remote-port = client/local-port]
show "connected state" reduce [client/state/flags client/state/func client/state/with server/state/flags]
show "query" query client
show "length" length? client

print "-- a /part read keeps the rest for the next read"
insert client "0123456789"
wait server
show "part 3" read/part server 3
close client
show "the other seven" read server
show "end of stream" read server
show "still none" read server
show "copy of a closed port" copy server
show "write to it gives the port" port? insert server "x"

print "-- lines and binary delivery, the bytes last written"
client: open/lines url-to listener
server: first listener
insert client "one^/two"
show "sent with a line end" client/state/outBuffer
show "read as lines" read/lines server
write client "three^/"
show "no second line end" client/state/outBuffer
show "read as binary" read/binary server
close client close server
bin-listener: open/binary tcp://:0
client: open url-to bin-listener
server: first bin-listener
insert client #"a"
show "a char" client/state/outBuffer
insert client [1 "x"]
show "a block, molded" client/state/outBuffer
show "accepted port reads binary" take server 2
show "copy/part" copy/part server 3
close client close server close bin-listener

print "-- read-io and write-io"
client: open url-to listener
server: first listener
show "write-io" write-io client "abcdef" 4
buf: copy "x"
show "read-io" read-io server buf 2
show "buffer" buf
show "read-io rest" read-io server buf 100
show "buffer" buf
show "write-io of nothing" write-io client "abc" 0
server/timeout: 0.3
show "read-io with nothing to read" read-io server buf 10

print "-- time-outs and errors"
show "read with nothing to read" error-id [read server]
show "read/part with nothing to read" read/part server 10
listener/timeout: 0:0:0.2
show "first with no connection" first listener
show "first on a connected port" error-id [first client]
show "port in use" error-id [open append copy tcp://: listener/local-port]
close client close server
close listener
show "closed listener" reduce [listener/state/flags read listener]
close listener
show "refused" error-id [open url-to listener]

print "-- credentials stay out of molded ports"
listener: open tcp://:0
client: open to-url rejoin [tcp://someone:secret@localhost: listener/local-port]
show "user" client/user
show "password kept" client/pass = "secret"
show "password in mold" find mold client "secret"
show "password in form" find form client "secret"
close client close listener
