; The web client over TLS: certificates are checked against the system's
; store, to which QX_EXTRA_CA_FILE adds the test authority.
secure: to-url rejoin [get-env "KT_HTTPS" "/hello"]
rogue: to-url rejoin [get-env "KT_HTTPS_UNTRUSTED" "/hello"]

print "-- the test authority is not trusted by default"
probe read secure

print "-- trusted once named"
set-env "QX_EXTRA_CA_FILE" get-env "KT_CA_FILE"
probe read secure
probe read/lines to-url rejoin [get-env "KT_HTTPS" "/redirect/2"]
probe read to-url rejoin [get-env "KT_HTTPS" "/missing"]

print "-- a certificate no trusted authority signed, or one for another name"
probe read rogue
probe read to-url rejoin ["https://localhost:" skip get-env "KT_HTTPS" 18 "/hello"]

print "-- a missing authority file fails the request"
set-env "QX_EXTRA_CA_FILE" "/nonexistent/ca.pem"
probe read secure
