; The IMAP4 client against broken and hostile servers: each gives none (or
; what the mailbox really held), in bounded time and memory.
at: func [server login] [to-url rejoin ["imap://" login "@" server "/"]]
scripted: get-env "KT_IMAP_SCRIPTED"

print "-- a literal cut short, an impossible one, replies without end"
probe read at scripted "cut:x"
probe read at scripted "absurd:x"
set-env "QX_TRANSFER_LIMIT" "1000000"
probe read at scripted "chatty:x"
set-env "QX_TRANSFER_LIMIT" ""
print "-- a literal too large for a message is passed over, not read as replies"
probe read at scripted "huge:x"

print "-- greetings without end, cut short, or never sent"
probe read at get-env "KT_ENDLESS_LINE" "a:b"
probe read at get-env "KT_HALF_REPLY" "a:b"
started: now/time
probe read at get-env "KT_SILENT" "a:b"
waited: to-integer (now/time) - started
print either all [waited >= 11 waited < 40] ["timed out in time"] [reform ["waited" waited]]
