KELVO [Title: "A window far larger than the screen, painted on screen"]
do %../lang/rude/helpers.k

; Only the part of the window that can be seen is painted: a window
; millions of pixels wide must not make each repaint ask for that much.
win: fc [text: "Huge" size: 16000000x16000000 offset: 0x0 color: 255.255.255 pane: reduce [
    fc [offset: 0x0 size: 50x50 color: 255.0.0]
    fc [offset: 50x50 size: 16000000x50 color: 0.0.255]
]]
open-window win
e: try [wait 0.3 none]
print ["ready" either error? :e [get in disarm e 'id] ["painted"]]
wait []
