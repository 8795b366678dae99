; File and console ports on real files in a fresh temporary directory,
; named after the process so parallel runs do not meet. Relative names
; resolve against system/script/path, so pointing it at the directory keeps
; every name below short. No native removes directories, so the emptied
; directory stays behind.
stat: read %/proc/self/stat
root: to-file rejoin ["/tmp/kelvo-lang-files/ports-" copy/part stat find stat " " "/"]
make-dir/deep root
system/script/path: root

show: func [label value] [print [label mold value]]
in-root: func [name] [to-file rejoin [root name]]
error-id: func [code /local e] [e: disarm try code  rejoin [e/type "/" e/id]]

print "-- a port on a missing file creates it"
p: open %new.txt
show "port?" port? p
show "type" type? p
show "exists" exists? %new.txt
show "length" length? p
show "target" p/target = in-root "new.txt"
show "path" p/path = clean-path root
show "status" p/status
show "scheme" p/scheme
show "flags" p/state/flags
show "misc" reduce [second p/state/misc (third p/state/misc) = to-string in-root "new.txt"]
show "molded" copy/part mold p 12
q: open %new.txt
show "each port's serial is four more" (first q/state/misc) - (first p/state/misc)
close q
insert p "hello"
write p " world"
show "size after writes" p/size
close p
show "closed flags" p/state/flags
show "read closed port" read p
show "insert on a closed port gives the port" port? insert p "x"
close p
show "file" read %new.txt

print "-- /read preloads; each read delivers the whole buffer again"
write %text.txt "line one^/line two^/"
p: open/read %text.txt
show "read-only port refuses writes" insert p "no"
close p
p: open/read/write %text.txt
show "read" read p
show "read again" read p
show "copy/part" copy/part p 4
show "length" length? p
show "inBuffer" p/state/inBuffer
show "num tail" reduce [p/state/num p/state/tail]
show "flags" p/state/flags
; the position of a preloaded port is its end: writes append
insert p "line three^/"
show "buffer unchanged" read p
show "size" p/size
close p
show "appended" read %text.txt

print "-- without /read or /seek the position starts at 0"
write %digits.txt "0123456789"
p: open %digits.txt
insert p "ab"
show "size" p/size
close p
show "overwritten" read %digits.txt

print "-- /new truncates"
p: open/new %digits.txt
show "size" p/size
show "flags" p/state/flags
insert p "xyz"
close p
show "file" read %digits.txt

print "-- /seek reads move the position and give binary"
write %digits.txt "0123456789abcdefghijKLM"
p: open/seek %digits.txt
show "first ten" copy/part p 10
show "next ten" copy/part p 10
show "rest" copy/part p 10
show "at the end" copy/part p 10
show "whole" copy p
show "length" length? p
show "flags" p/state/flags
close p

print "-- /direct reads go to the file"
p: open/direct %digits.txt
show "length" length? p
show "part" copy/part p 3
show "part 0" copy/part p 0
show "rest" read p
show "at the end" read p
insert p "NOP"
close p
show "file" read %digits.txt

print "-- /lines"
write %lines.txt "a^M^/b^/^/c"
p: open/read/lines %lines.txt
show "lines" read p
close p
p: open/new/lines %out.txt
insert p "first"
insert p "second^/"
insert p [1 two "three"]
close p
show "written" read/binary %out.txt

print "-- values are written as their bytes or molded"
p: open/new %values.txt
insert p #{414243}
insert p #"-"
insert p next "xyz"
insert p %file.txt
insert p [a "b" 3]
insert p 1.5
close p
show "file" read %values.txt

print "-- read-io and write-io"
write %io.txt "abcdefgh"
p: open/direct %io.txt
buf: copy ""
show "read-io" read-io p buf 3
show "again" read-io p buf 100
show "at end" read-io p buf 5
show "buffer" buf
bin: copy #{FF}
close p
p: open/seek %io.txt
show "binary buffer" reduce [read-io p bin 2 bin]
show "bad length" read-io p bin 0
show "write-io" write-io p "WXYZ" 2
show "size" p/size
close p
show "file" read %io.txt
show "write-io on a closed port" write-io p "x" 1

print "-- other port natives"
p: open %io.txt
show "query" query p
show "update" update p
show "get-modes word" get-modes p 'keep-alive
show "get-modes block" get-modes p [keep-alive unknown no-delay]
show "set-modes" set-modes p [keep-alive: true]
show "first" error-id [first p]
show "port? of an object" port? make object! [a: 1]
show "port? of a string" port? "a"
close p

print "-- specs"
p: open to-url rejoin ["file://" clean-path root "spec.txt"]
insert p "via url"
close p
show "url" read %spec.txt
p: open/read [scheme: 'file target: %spec.txt]
show "block" read p
close p
p: open make object! [scheme: 'file target: %spec.txt]
show "object" p/target = in-root "spec.txt"
close p
p: open [target: %spec.txt]
show "target alone means file" p/scheme
close p
p: open console://
show "console" reduce [p/scheme p/state/flags length? p]
insert p "written to the console^/"
; the script runs with an empty standard input
show "console at the end of input" read p
show "console read-io" read-io p copy "" 10
p: open http://example.com/
show "unknown scheme" words-of p
show "a host alone means tcp" error-id [open [host: "localhost" port-id: 1]]
show "string spec" words-of open "text"

print "-- files that cannot be opened"
show "a directory" error-id [open root]
show "a missing directory" error-id [open %no-such-dir/x.txt]
show "below a file" error-id [open %io.txt/x]
e: disarm try [open %no-such-dir/x.txt]
show "message" e/arg1 = rejoin [root "no-such-dir/x.txt"]

print "-- names with spaces and non-ASCII bytes"
name: to-file "a name with spaces é ü.txt"
p: open/new name
insert p "spaced"
close p
show "read back" read name
show "listed" not none? find read %./ name

print "-- an empty file"
write %empty.txt ""
p: open/read %empty.txt
show "read" read p
show "inBuffer" p/state/inBuffer
show "num" p/state/num
close p
p: open/seek %empty.txt
show "seek read" copy p
show "length" length? p
close p
show "lines" read/lines %empty.txt

foreach f read %./ [delete f]
show "left" read %./
