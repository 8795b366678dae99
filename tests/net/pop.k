; The POP3 client against a private Dovecot: every message of a mailbox as
; one string, lines joined by line feeds, stuffed dots removed.
at: func [login] [to-url rejoin ["pop://" login "@" get-env "KT_POP" "/"]]

mail: sort read at "carol:m41l-pw"
probe length? mail
probe mail/1
probe mail/2
probe mail/3
print "-- a line longer than any buffer arrives whole, and so does a large body"
long: parse/all mail/4 "^/"
probe length? long
probe length? long/4
probe last long
probe length? mail/4

print "-- messages stay on the server"
probe length? read at "carol:m41l-pw"

print "-- quoting characters in a password; an empty mailbox"
probe read at "quoter:pa%22ss%5Cm41l-pw"
probe read at "empty:m41l-pw"

print "-- no login, a wrong password, a mail server that is not there"
probe read to-url rejoin ["pop://" get-env "KT_POP" "/"]
probe read at ":m41l-pw"
probe read at "carol:wrong"
probe read pop://carol:x@127.0.0.1:1/
