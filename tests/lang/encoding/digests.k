KELVO [title: "Digests and checksums at the block-size edges"]
; Texts of the lengths where MD5, SHA-1 and HMAC padding changes (55, 56,
; 63, 64, 65) and Base64 grouping changes; the expected values in
; digests.out come from Python's hashlib, hmac, base64 and an RFC 1071 sum.
text-of: func [n /local s] [
    s: copy ""
    repeat i n [append s pick "abcdefghijklmnopqrstuvwxyz0123456789" i // 36 + 1]
    s
]
key: text-of 70
foreach n [0 1 2 3 55 56 63 64 65 200] [
    s: text-of n
    print [n "md5" checksum/method s 'md5]
    print [n "sha1" checksum/secure s]
    print [n "hmac-md5" checksum/method/key s 'md5 copy/part key 10]
    print [n "hmac-sha1" checksum/key s key]
    print [n "tcp" checksum/tcp s]
    print [n "base64" enbase s]
    print [n "back" equal? s as-string debase enbase s]
]
; checksum reads binaries from their position, enbase reads them whole.
b: next to-binary "xabc"
print [checksum/method b 'md5 enbase b]
