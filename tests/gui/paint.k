KELVO [Title: "A face tree painted on screen, to compare with its headless rendering"]
do %../lang/rude/helpers.k

pic: make image! [2x2 255.0.0] pic/2: 0.200.0.0 pic/3: 0.0.255.0 pic/4: 255.255.0.128
tree: reduce [
    fc [offset: 10x10 size: 60x40 color: 255.255.255 edge: make object! [size: 1x1 color: 0.0.128]]
    fc [offset: 80x10 size: 60x40 effect: [gradient 0x1 255.0.0 0.0.255]]
    fc [offset: 150x10 size: 40x40 image: pic effect: [fit]]
    fc [offset: 10x60 size: 60x40 color: 240.240.200 image: pic effect: [tile]]
    fc [offset: 80x60 size: 60x40 color: 255.255.255
        effect: [draw [pen 0.0.0 fill-pen 255.128.0 circle 30x20 15 line 0x0 59x39]]]
    fc [offset: 150x60 size: 40x40 color: 200.255.200 pane: reduce [
        fc [offset: 5x5 size: 30x30 color: 0.128.255 pane: fc [offset: 10x10 size: 10x10 color: 255.0.0]]
    ]]
    fc [style: 'button offset: 10x110 size: 60x30 color: 180.200.220]
    fc [offset: 80x110 size: 110x30 color: 255.255.255 text: "Hi" font: make object! [align: 'center valign: 'middle]]
]
win: fc [text: "Compare" size: 200x150 offset: 40x40 effect: [gradient 230.230.230 160.160.190] pane: tree]
open-window win
either snapshot: get-env "KELVO_SNAPSHOT" [
    save/png to-file snapshot window-test [snapshot]
][
    wait 0.3
    print "ready"
    wait []
]
