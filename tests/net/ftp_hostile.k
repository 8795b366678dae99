; The FTP client against broken and hostile servers: each gives none, in
; bounded time and memory.
at: func [server path] [to-url rejoin ["ftp://" server path]]
scripted: get-env "KT_FTP_SCRIPTED"

print "-- transfers cut short"
probe read at scripted "/cut.txt"
probe read at scripted "/dir/"

print "-- a file or a reply line without end"
set-env "QX_TRANSFER_LIMIT" "1000000"
probe read at scripted "/endless"
set-env "QX_TRANSFER_LIMIT" ""
probe read at get-env "KT_ENDLESS_LINE" "/x"

print "-- a greeting that stops half-way"
probe read at get-env "KT_HALF_REPLY" "/x"
probe dir? at get-env "KT_HALF_REPLY" "/x"

print "-- a server that never speaks"
started: now/time
probe read at get-env "KT_SILENT" "/x"
waited: to-integer (now/time) - started
print either all [waited >= 11 waited < 40] ["timed out in time"] [reform ["waited" waited]]
