; Reading, writing and saving whole files, directory listings, and the
; natives that test and change the file system, in a fresh temporary
; directory named after the process. No native removes directories, so the
; emptied directory tree stays behind.
stat: read %/proc/self/stat
root: to-file rejoin ["/tmp/kelvo-lang-files/files-" copy/part stat find stat " " "/"]
make-dir/deep root
system/script/path: root

show: func [label value] [print [label mold value]]
error-id: func [code /local e] [e: disarm try code  rejoin [e/type "/" e/id]]
in-root: func [name] [to-file rejoin [root name]]

print "-- read and write"
show "write gives the destination" write %a.txt "one^/two^M^/three"
show "string" read %a.txt
show "binary" read/binary %a.txt
show "lines" read/lines %a.txt
show "part" read/part %a.txt 5
show "part 0" read/part %a.txt 0
show "part past the end" read/part %a.txt 1000
show "binary part" read/binary/part %a.txt 3
write %a.txt next "xyz"
show "from the position" read %a.txt
write/part %a.txt "abcdef" 4
show "write/part" read %a.txt
write/append %a.txt "++"
write/append %a.txt #{2D2D}
show "appended" read %a.txt
write/append %fresh.txt "new"
show "append creates" read %fresh.txt
write %a.txt 42
show "integer, molded, no line break" read/binary %a.txt
write %a.txt [a "b" 3]
show "block molded" read %a.txt
write/lines %a.txt ["x" "y" "z"]
show "lines" read/binary %a.txt
write/lines %a.txt 7
show "one value as a line" read %a.txt
write/lines %a.txt next [1 [2 3] "four"]
show "lines are formed" read %a.txt
write %a.txt next #{000102}
show "binary from its position" read/binary %a.txt
write %a.txt ""
show "empty" reduce [read %a.txt size? %a.txt read/lines %a.txt read/binary %a.txt]

print "-- save"
; save takes its name as a local path, not from the script directory
s: in-root "s.txt"
save s [alpha beta]
show "block" read/binary %s.txt
save s "raw ^/text"
show "string" read %s.txt
save s 1.5
show "decimal" read %s.txt
save s next [1 "two" #{03}]
show "from the position" read %s.txt
show "load reads it back" load %s.txt
show "result is the name" (save s 1) = s
save s make image! 1x1
show "an image under another name is molded" read %s.txt
; a save that cannot write is an access error naming the file, and
; changes nothing
e: disarm try [save %/proc/version "x"]
show "save to a file that cannot be written" reduce [e/type e/id e/arg1]
e: disarm try [save in-root "no-dir/x.txt" "x"]
show "save into a missing folder" reduce [e/type e/id]
show "nothing created" exists? %no-dir
write %s.txt "saved"

print "-- tests and changes"
show "exists file" exists? %s.txt
show "exists missing" exists? %missing.txt
show "size" size? %s.txt
show "size missing" size? %missing.txt
show "dir? file" dir? %s.txt
show "make-dir" make-dir %d
show "dir? dir" dir? %d
show "dir? with slash" dir? %d/
show "size of a dir" size? %d/
make-dir/deep %d/e/f/
show "deep" dir? %d/e/f
make-dir %x/y/z
show "not deep" exists? %x/y/z
show "script dir" dir? 12
show "rename" rename %s.txt %t.txt
show "after rename" reduce [exists? %s.txt read %t.txt]
write %u.txt "keep me"
rename %t.txt %u.txt
show "rename never replaces" reduce [read %t.txt read %u.txt]
rename %t.txt "u.txt"
show "rename needs two files" exists? %t.txt
show "delete" delete %t.txt
show "deleted" exists? %t.txt
delete "u.txt"
show "delete needs a file" exists? %u.txt
delete %d/e/f/
show "directories stay" dir? %d/e/f/

print "-- directory listings"
write %d/one.txt "1"
write %d/e/two.txt "2"
show "listing" sort read %d/
show "nested" sort read %d/e/
show "dot" not none? find read %. %d/
show "empty dir" read %d/e/f/
show "load of a dir" sort load %d/
show "without the slash" error-id [read %d]
e: disarm try [read %d]
show "names the full path" e/arg1 = to-string in-root "d"
show "load without the slash" error-id [load %d]

print "-- failures give none"
show "missing file" read %missing.txt
show "below a file" read %a.txt/x
show "write to a missing dir" write %no-dir/x.txt "x"
show "nothing created" exists? %no-dir
show "write to a directory" write %d "x"
show "still a directory" dir? %d
show "append to a directory" write/append %d "x"
; the system refuses every write to this file, even for the superuser
show "a file that refuses writes" write %/proc/version "x"
show "append" write/append %/proc/version "x"
show "url with no protocol layer" write http://localhost/x "x"

print "-- names with spaces and non-ASCII bytes"
name: to-file "space and ünïcödé.txt"
write name "bytes as they are: é"
show "read" read name
show "listed" not none? find read %./ name
show "size" size? name

foreach f read %d/e/ [delete to-file rejoin [%d/e/ f]]
foreach f [%d/one.txt %a.txt %fresh.txt %u.txt] [delete f]
delete name
show "left" sort read %./
