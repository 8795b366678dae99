; A file larger than 64 MiB through read, write, write/append and ports,
; made in a fresh temporary directory and deleted at the end.
stat: read %/proc/self/stat
root: to-file rejoin ["/tmp/kelvo-lang-files/large-" copy/part stat find stat " " "/"]
make-dir/deep root
system/script/path: root

show: func [label value] [print [label mold value]]

chunk: #{}
repeat i 256 [append chunk to-char i - 1]
big: copy chunk
loop 18 [append big big]
append big #{ABCDEF}
show "made" length? big

show "write" write %big.bin big
show "size" size? %big.bin
back-in: read/binary %big.bin
show "read back equal" back-in = big
show "as text, same length" length? read %big.bin
show "partial read" read/binary/part %big.bin 4
show "last bytes" skip back-in (length? back-in) - 4

write/append %big.bin #{01}
show "appended" size? %big.bin

p: open/seek %big.bin
show "seek length" length? p
copy/part p 254
show "seek at 254" copy/part p 4
close p

p: open/direct/binary %big.bin
copy/part p 67108860
show "direct tail" copy p
show "direct at end" copy p
close p

p: open/read/write %big.bin
insert p "end"
show "port size" p/size
close p
show "size after port write" size? %big.bin
tail-bytes: read/binary %big.bin
show "tail" skip tail-bytes 67108864

delete %big.bin
show "deleted" exists? %big.bin
