; Pushes 256 MiB, one MiB at a time, to the sink named by PORT.
sink: open/binary to-url rejoin [tcp://127.0.0.1: get-env "PORT"]
chunk: head insert/dup copy #{} #{0123456789ABCDEF} 131072
loop 256 [insert sink chunk]
close sink
