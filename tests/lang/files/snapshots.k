; Large reads are taken as snapshots of the file: whatever is then done to
; the file (by ports, write, write/append, or another read), a value read
; before keeps the bytes it had, and changing that value never reaches the
; file. Made in a fresh temporary directory and deleted at the end.
stat: read %/proc/self/stat
root: to-file rejoin ["/tmp/kelvo-lang-files/snapshots-" copy/part stat find stat " " "/"]
make-dir/deep root
system/script/path: root

show: func [label value] [print [label mold value]]

chunk: #{}
repeat i 256 [append chunk to-char i - 1]
big: copy chunk
loop 16 [append big big]
append big #{ABCDEF}
write %big.bin big
sum: checksum big

before: read/binary %big.bin
as-text: read %big.bin
p: open/read %big.bin

q: open/direct/write %big.bin
insert q "overwritten"
close q
show "port write seen by a new read" copy/part read/binary %big.bin 4
show "read before keeps its bytes" sum = checksum before
show "text read before keeps its bytes" sum = checksum as-text
show "preloaded port keeps its bytes" sum = checksum copy p
close p

write/append %big.bin #{01}
write %big.bin "replaced"
show "file now" read %big.bin
show "still the old bytes" sum = checksum before

write %big.bin big
again: read/binary %big.bin
change again #{FFFF}
append again #{77}
show "changed value" copy/part again 3
show "grown value" skip again (length? again) - 2
show "file untouched" copy/part read/binary %big.bin 3

; Far more large values held at once than snapshots are kept for: the rest
; are read the ordinary way and are just as whole.
held: copy []
loop 70 [append held read/binary %big.bin]
ok: true
foreach v held [if sum <> checksum v [ok: false]]
show "70 held reads equal" ok

delete %big.bin
show "deleted" exists? %big.bin
