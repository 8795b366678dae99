; The IMAP4 client against a private Dovecot: every message of one mailbox,
; each exactly the bytes of its literal, however its lines look.
at: func [login box] [to-url rejoin ["imap://" login "@" get-env "KT_IMAP" box]]

; A message's lines without the carriage returns the server added.
lines: func [message /local out] [
    out: copy []
    foreach line parse/all message "^/" [
        if #"^M" = last line [remove back tail line]
        append out line
    ]
    out
]
mail: sort read at "carol:m41l-pw" ""
probe length? mail
probe lines mail/1
probe lines mail/2
print "-- lines that look like protocol are message text"
probe lines mail/3
probe length? mail/4
probe checksum/secure mail/4

print "-- mailboxes by path; INBOX when none is named"
probe lines first read at "carol:m41l-pw" "/Work"
probe equal? mail sort read at "carol:m41l-pw" "/INBOX"
probe read at "carol:m41l-pw" "/Nowhere"

print "-- quoting characters in a password; an empty mailbox"
probe lines first read at "quoter:pa%22ss%5Cm41l-pw" "/"
probe read at "empty:m41l-pw" "/"

print "-- no login, a wrong password"
probe read to-url rejoin ["imap://" get-env "KT_IMAP" "/"]
probe read at "carol:wrong" "/"
