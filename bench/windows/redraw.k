KELVO [Title: "A window of 400 faces, painted again and again"]
; Each face has a gradient, a small semi-transparent image with a pixel
; effect, a draw block, an edge and a line of text. The window natives are
; used directly, so nothing but painting is measured.
show: native [face]
redraws: to-integer any [get-env "KELVO_REDRAWS" "200"]

icon: make image! [16x16 0.0.0.255]
repeat y 8 [repeat x 8 [poke icon (y + 3 * 16) + x + 4 200.60.40.60]]
art: [pen 0.0.120 fill-pen 255.200.0 circle 10x14 7 line 20x4 36x24]
faces: make block! 400
repeat row 20 [
    repeat col 20 [
        append faces make object! [
            offset: (col - 1 * 40x0) + (row - 1 * 0x28) size: 40x28 text: join ["F" row * 20 + col - 20]
            color: none image: icon pane: none feel: none action: none style: none
            effect: reduce ['gradient 0x1 (col * 10.6.0 + 40.60.120) (row * 0.8.6 + 200.200.220) 'grayscale 'draw art]
            edge: make object! [size: 1x1 color: 90.90.110]
            font: make object! [size: 10 color: 0.0.0 align: 'right valign: 'bottom]
            para: none
        ]
    ]
]
init-view-system
system/rude/screen-face: make object! [pane: copy [] size: 1024x768]
win: make object! [text: "Redraw" size: 800x560 offset: 0x0 pane: faces color: none effect: none feel: none]
append system/rude/screen-face/pane win
show system/rude/screen-face
window-test [sync]
print "painted"
loop redraws [window-test [redraw pump]]
window-test [sync]
print "done"
