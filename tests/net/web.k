; The web client against a plain loopback web server.
base: get-env "KT_HTTP"
at: func [path] [to-url rejoin [base path]]

print "-- bodies and deliveries"
probe read at "/hello"
probe read/binary at "/hello"
probe read/lines at "/lines"
probe load at "/data.k"

print "-- the request: query sent, agent named, url credentials kept back"
print read to-url rejoin ["http://walt:s3cret@" skip base 7 "/echo?q=a%20b&n=2"]

print "-- redirects, statuses and empty bodies"
probe read at "/redirect/3"
probe read at "/loop"
probe read at "/to-file"
probe read at "/missing"
probe read at "/empty"

print "-- a large body arrives whole"
big: read/binary at "/big"
probe length? big
probe checksum/secure big

print "-- failures give none"
probe read http://127.0.0.1:1/
probe read to-url "http:///nohost"
probe read to-url rejoin [base "/" head insert/dup copy "" "a" 3000]
probe read at "/half"
set-env "QX_TRANSFER_LIMIT" "1048576"
probe read at "/endless"
probe read/binary at "/big"
set-env "QX_TRANSFER_LIMIT" ""

print "-- a server that never answers times out"
started: now/time
probe read at "/silent"
waited: to-integer (now/time) - started
print either all [waited >= 14 waited < 40] ["timed out in time"] [reform ["waited" waited]]
