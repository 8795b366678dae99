; wait on ports, times and blocks of both. Waits that must return at once
; are given a long limit; the script checks at the end that it did not
; spend anything like that long.
show: func [label value] [print [label mold :value]]
url-to: func [port] [append copy tcp://localhost: port/local-port]
seconds-since: func [start] [to-integer now/time - start]
; Which of the named ports a wait answered with.
named: func [result names /local out] [
    if none? result [return none]
    out: copy []
    foreach port either block? result [result] [reduce [result]] [
        foreach name names [if same? port get name [append out name]]
    ]
    out
]
started: now/time

listener: open tcp://:0
a: open url-to listener  a-in: first listener
b: open url-to listener  b-in: first listener

print "-- time limits"
t: now/time
show "nothing arrives in time" wait [a-in b-in 1]
show "waited the second" (seconds-since t) >= 1
show "a number" wait 0.2
show "a time" wait 0:0:0.2
show "a block of times" wait [0.1 0:0:0.1]
show "zero" wait 0
show "none" wait none
show "an empty block without windows" wait []
show "a block of nothing to wait for" wait [none "text"]
show "a port-like object waits for its state" wait make object! [__port: true state: 200]
show "and not for a state that is no time" wait make object! [__port: true state: "x"]

print "-- ports that become ready"
insert b "x"
show "the ready one" named wait [a-in b-in 20] [a-in b-in]
insert a "y"
wait [a-in 20]
show "/all in block order" named wait/all [b-in a-in 20] [a-in b-in]
show "without /all the first" named wait [b-in a-in 20] [a-in b-in]
show "no limit" named wait [a-in b-in] [a-in b-in]
show "one port" named wait b-in [b-in]

print "-- buffered bytes answer at once"
read b-in
insert a "z"
read/part a-in 1
insert b "w"
wait [b-in 20]
show "buffered first" named wait/all [a-in b-in 20] [a-in b-in]
show "buffered second" named wait/all [b-in a-in 20] [a-in b-in]
read a-in read b-in

print "-- awake is called for each ready port"
a-in/awake: func [port] [print ["awake a" same? port a-in]]
b-in/awake: does [print "awake b"]
insert a "1" insert b "2"
wait [b-in 20] wait [a-in 20]
show "result" named wait/all [a-in b-in 20] [a-in b-in]
show "single port" named wait a-in [a-in]
read a-in read b-in

print "-- a listener is ready when a connection is pending"
show "nothing pending" wait [listener 0.2]
c: open url-to listener
show "pending" named wait [listener 20] [listener]
close c

print "-- closed and file ports are ready at once"
close b
show "a closed socket" named wait [a-in b 20] [a-in b]
file: open %wait.k
show "a file port" named wait [a-in file 20] [a-in file]
close file

show "none of the immediate waits took long" (seconds-since started) < 15
