; The mail port against real SMTP servers: one accepting PLAIN and LOGIN
; logins (and mail without one), one accepting LOGIN only. What the server
; received is read back from its log.
address: func [name /local host port] [
    parse get-env name [copy host to ":" skip copy port to end]
    reduce [host to-integer port]
]
mail-port: func [name user pass /local at] [
    at: address name
    open reduce [to-set-word "scheme" to-lit-word "smtp" to-set-word "host" at/1 to-set-word "port-id" at/2
        to-set-word "user" user to-set-word "pass" pass]
]
received: func [name] [read/lines to-file rejoin [get-env "KT_WORK" "/smtp-" name ".log"]]

print "-- a message with lines a server would take for its end, twice on one connection"
port: mail-port "KT_SMTP" "dave" "smtp-pw"
probe equal? port insert port [sender@example.com [rcpt@example.com "other@example.com" 42] {Subject: dots

.
..two
.leading
a lone^Mreturn
end}]
insert port ["sender@example.com" rcpt@example.com ""]
close port
insert port [sender@example.com rcpt@example.com "after close, a new connection"]
close port
close port
foreach line received "smtp" [print line]

print "-- a mail port molds as an object, its password kept out"
print copy/part mold port 14
text: find mold port "pass:"
print copy/part text find text newline

print "-- a server that does not offer PLAIN is logged in to with LOGIN"
port: mail-port "KT_SMTP_LOGIN" "dave" "smtp-pw"
insert port [sender@example.com rcpt@example.com "Subject: by login"]
close port
foreach line received "smtp_login" [print line]

print "-- refusals raise errors"
probe try [insert mail-port "KT_SMTP" "dave" "smtp-pw" [sender@example.com rcpt@example.com]]
probe try [insert mail-port "KT_SMTP" "dave" "smtp-pw" "not a block"]
probe try [insert mail-port "KT_SMTP_LOGIN" "dave" "wrong" [a@example.com b@example.com "x"]]
probe try [insert mail-port "KT_SMTP_LOGIN" "" "" [a@example.com b@example.com "x"]]
probe try [insert mail-port "KT_SMTP" "" "" [a@example.com "b@example.com^M^/RCPT TO:<c@example.com>" "x"]]

print "-- settings name the server, port and login a spec leaves out"
at: address "KT_SMTP"
system/schemes/default/host: at/1
system/schemes/esmtp/port-id: at/2
system/schemes/esmtp/user: "dave"
system/schemes/esmtp/pass: "smtp-pw"
port: open reduce [to-set-word "scheme" to-lit-word "esmtp"]
probe reduce [port/host port/port-id = at/2 port/user]
insert port [sender@example.com rcpt@example.com "by the settings"]
close port
print last received "smtp"
