; The POP3 client against broken and hostile servers: each gives none (or
; what the mailbox really held), in bounded time and memory.
at: func [server login] [to-url rejoin ["pop://" login "@" server "/"]]
scripted: get-env "KT_POP_SCRIPTED"

print "-- a message without end, and one cut short"
set-env "QX_TRANSFER_LIMIT" "1000000"
probe read at scripted "endless:x"
set-env "QX_TRANSFER_LIMIT" ""
probe read at scripted "cut:x"
print "-- a million messages claimed, none given: the count is capped"
probe read at scripted "many:x"

print "-- greetings without end, cut short, or never sent"
probe read at get-env "KT_ENDLESS_LINE" "a:b"
probe read at get-env "KT_HALF_REPLY" "a:b"
started: now/time
probe read at get-env "KT_SILENT" "a:b"
waited: to-integer (now/time) - started
print either all [waited >= 11 waited < 40] ["timed out in time"] [reform ["waited" waited]]
