; The FTP client against a real FTP server: anonymous and named logins,
; files, listings, the directory fallback, stores and appends, and servers
; that lack PASV or MLSD.
at: func [server path] [to-url rejoin ["ftp://" server path]]
anon: get-env "KT_FTP"
alice: rejoin ["alice:s3cret@" anon]

print "-- files, anonymously (the server insists on the fixed password)"
probe read at anon "/readme.txt"
probe read/lines at anon "/readme.txt"
probe read/binary at anon "/data.bin"
probe read at anon "/empty.txt"
probe read at anon "/nothere.txt"
probe load at anon "/readme.txt"

print "-- listings: directories end in a slash, . and .. left out"
probe sort read at anon "/"
probe sort read at anon ""
probe sort read at anon "/sub/"
print "-- a directory named without its slash is listed after CWD"
probe sort read at anon "/sub"

print "-- dir?"
probe reduce [dir? at anon "/" dir? at anon "" dir? at anon "/sub" dir? at anon "/readme.txt"]

print "-- stores and appends need a login that may write"
file: at alice "/new.txt"
probe equal? file write file "first^/"
probe equal? file write/append file "second^/"
probe read file
probe write at anon "/denied.txt" "no"
probe write at alice "" "no path"
probe read at "alice:wrong@" anon "/new.txt"

print "-- user and password are percent-decoded"
bob: at rejoin ["bob%40example.com:p%3Aw%40d@" anon] "/bob.bin"
probe equal? bob write bob #{00FF}
probe read/binary bob

print "-- a line break in a path cannot smuggle in a second command"
probe read at alice "/x%0D%0ADELE%20new.txt"
probe read file

print "-- EPSV and LIST where PASV and MLSD are missing"
plain: get-env "KT_FTP_PLAIN"
probe read at plain "/readme.txt"
probe sort read at plain "/"
probe sort read at plain "/sub"

print "-- the data address a server names is not trusted, only its port"
probe read at get-env "KT_FTP_MASQUERADE" "/readme.txt"

print "-- listing lines in both formats, with those that are not entries"
probe read at get-env "KT_FTP_SCRIPTED" "/odd/"
