KELVO [Title: "File requesters rewrite their request block; alert shows text"]
do %helpers.k

print "-- request-file: cancelled gives none"
probe request-file
print "-- one chosen file; /only gives it alone"
window-test [answer ["/home/u/notes.txt"]]
probe request-file
window-test [answer ["/home/u/notes.txt"]]
probe request-file/only
window-test [answer none]
probe request-file/only
print "-- what the dialog was asked for"
window-test [answer none]
request-file/title/filter/file/save "Save as" ["*.r" "*.txt"] %draft.r
probe window-test [dialog]
request-file/filter "*.k"
probe window-test [dialog]

print "-- local-request-file rewrites positions 3 and 4"
parms: reduce ["Pick" "Open" %/tmp/ [%a.txt] ["Texts" "All"] ["*.txt" "*.*"] false false]
window-test [answer ["/tmp/x/a.txt" "/tmp/x/b.txt"]]
probe local-request-file parms
probe copy/part skip parms 2 2
probe window-test [dialog]
print "-- no dialog for fewer than four values or a non-block"
probe local-request-file ["a" "b" %c]
probe local-request-file "text"
print "-- a missing filter list offers every file; a file in the current folder"
window-test [answer ["name.txt"]]
probe local-request-file parms: reduce ["t" "b" "" []]
probe parms
probe fourth window-test [dialog]

print "-- alert shows the text form of its argument"
probe alert [1 "two" #"3"]
alert "plain"
probe window-test [messages]
