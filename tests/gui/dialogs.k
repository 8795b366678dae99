KELVO [Title: "The message box and the file requesters on a real display"]
do %../lang/rude/helpers.k

; A window is open, as it would be in a program, so the dialogs have an owner.
win: fc [text: "Dialogs" size: 200x100 offset: 40x40]
open-window win
wait 0.2
print "alerting"
alert ["Hello" 42]
print "alert dismissed"
probe request-file/only/title "Pick one"
probe request-file/title "Pick none"
parms: reduce ["Pick more" "Open" to-file get-env "KELVO_PICK_DIR" copy [] ["Texts"] ["*.txt"] true false]
probe local-request-file parms
probe copy/part skip parms 2 2
probe request-file/save/only/title "Save as"
probe request-file/save/only/title/file "Save draft" %draft.txt
unview/all
print "done"
