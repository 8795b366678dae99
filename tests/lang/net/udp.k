; udp ports in one script: a receiver bound without a host, senders aimed
; at a host, one datagram per read, /part on a datagram, and broadcast,
; which the system refuses until the broadcast mode is set.
show: func [label value] [print [label mold :value]]
url-to: func [host port] [to-url rejoin [udp:// host ":" port/local-port]]

print "-- a receiver and a sender"
receiver: open udp://:0
show "receiver" reduce [receiver/scheme receiver/host receiver/local-ip receiver/remote-port]
show "bound port" reduce [receiver/local-port > 0 receiver/port-id = receiver/local-port]
show "state" reduce [receiver/state/flags receiver/state/func receiver/state/with]
sender: open url-to "127.0.0.1" receiver
show "sender" reduce [sender/host sender/remote-ip sender/local-ip sender/local-port]
show "aimed at the receiver" reduce [sender/port-id = receiver/local-port sender/remote-port = sender/port-id]
p: open udp://127.0.0.1
show "no port given" reduce [p/port-id p/remote-port]
close p

print "-- one datagram per read"
receiver/timeout: 5
insert sender "one"
insert sender "two"
show "first" read receiver
show "second" read receiver
insert sender "abcdef"
show "part of a datagram" read/part receiver 2
show "its rest" read receiver
show "last written" sender/state/outBuffer
receiver/timeout: 0.2
show "nothing more" read/part receiver 10

print "-- without a host nothing is sent"
show "insert gives the port" port? insert receiver "lost"
show "nothing arrived" read/part receiver 10

print "-- broadcast"
caster: open url-to "127.255.255.255" receiver
show "mode off" get-modes caster 'broadcast
insert caster "refused"
show "refused without the mode" read/part receiver 10
set-modes caster [broadcast: true]
show "mode on" get-modes caster [broadcast]
insert caster "everyone"
receiver/timeout: 5
show "received" read receiver
set-modes caster [broadcast false]
show "mode off again" get-modes caster 'broadcast
close caster close sender close receiver
show "closed" reduce [receiver/state/flags read receiver]
