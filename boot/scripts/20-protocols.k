; Internet Protocols: the network schemes with their standard ports, where
; mail goes by default, and the machine's name on the network.
;
; The mail port reads default/host, then network/smtp, for a port that names
; no host, and the esmtp entry's port-id, user and pass for one that names no
; port or login. The other entries record each scheme's standard port for
; scripts; the ports and clients keep their own defaults.

system/network: make object! [
    host: none          ; this machine's name
    host-address: none  ; left for scripts to resolve: start-up never waits on a name server
    smtp: none          ; the mail server used when nothing else names one
]
system/network/host: read dns://

system/schemes: make object! [
    default: make object! [host: none]
    tcp: make object! [scheme: 'tcp port-id: none]
    udp: make object! [scheme: 'udp port-id: none]
    dns: make object! [scheme: 'dns port-id: 53]
    http: make object! [scheme: 'http port-id: 80]
    https: make object! [scheme: 'https port-id: 443]
    ftp: make object! [scheme: 'ftp port-id: 21]
    pop: make object! [scheme: 'pop port-id: 110]
    imap: make object! [scheme: 'imap port-id: 143]
    smtp: make object! [scheme: 'smtp port-id: 25]
    esmtp: make object! [scheme: 'esmtp port-id: 25 user: none pass: none]
]
