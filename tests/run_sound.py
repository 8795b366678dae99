#!/usr/bin/env python3
"""WAV decoding and the sound port, against sox and ALSA.

WAV files are made by sox (and damaged copies of them made here); what
load must give for each is read back from sox itself (soxi for the format,
sox -t raw for the sample bytes) or, for damaged files, worked out from the
chunks. The sound port plays into ALSA's file device (an .asoundrc in a
scratch HOME), so the bytes ALSA received can be compared with the samples;
a HOME naming a card that does not exist stands for a machine without sound.
"""
import os
import struct
import subprocess
import sys
import tempfile
import time

# name, sox arguments for the format, length in seconds
SOX_FILES = [
    ("mono16", ["-r", "8000", "-c", "1", "-b", "16"], "1"),
    ("stereo8", ["-r", "11025", "-c", "2", "-b", "8"], "0.5"),
    ("stereo16", ["-r", "44100", "-c", "2", "-b", "16"], "0.1"),
    ("mono8", ["-r", "22050", "-c", "1", "-b", "8"], "0.2"),
    ("mono24", ["-r", "8000", "-c", "1", "-b", "24"], "0.05"),  # an extensible format chunk
]


def chunk(cid, body, pad=True, size=None):
    size = len(body) if size is None else size
    return cid + struct.pack("<I", size) + body + (b"\0" if pad and len(body) % 2 else b"")


def fmt(channels, rate, bits):
    return chunk(b"fmt ", struct.pack("<HHIIHH", 1, channels, rate, rate * channels * bits // 8,
                                      channels * bits // 8, bits))


def riff(*chunks, size=None):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body) if size is None else size) + body


SAMPLES = bytes(range(1, 31))

# name, file bytes, expected (rate, channels, bits, sample bytes) or None
CRAFTED = [
    ("odd chunk before the data", riff(fmt(1, 8000, 8), chunk(b"LIST", b"abc"), chunk(b"data", SAMPLES)),
     (8000, 1, 8, SAMPLES)),
    ("odd data at the end without its pad byte", riff(fmt(2, 8000, 16), chunk(b"data", SAMPLES[:7], pad=False)),
     (8000, 2, 16, SAMPLES[:7])),
    ("no data chunk", riff(fmt(1, 8000, 16), chunk(b"LIST", b"abcd")), None),
    ("no format chunk", riff(chunk(b"data", SAMPLES)), None),
    ("format chunk too short", riff(chunk(b"fmt ", b"\1\0\1\0\x40\x1f\0\0"), chunk(b"data", SAMPLES)), None),
    ("no channels", riff(fmt(0, 8000, 16), chunk(b"data", SAMPLES)), None),
    ("rate 0", riff(fmt(1, 0, 16), chunk(b"data", SAMPLES)), None),
    ("bits 0 count as 16", riff(fmt(1, 8000, 0), chunk(b"data", SAMPLES)), (8000, 1, 16, SAMPLES)),
    ("data cut short", riff(fmt(1, 8000, 8), chunk(b"data", SAMPLES))[:50], (8000, 1, 8, SAMPLES[:6])),
    ("cut inside the format chunk", riff(fmt(1, 8000, 8), chunk(b"data", SAMPLES))[:30], None),
    ("absurd sizes in the headers", riff(fmt(1, 8000, 8), chunk(b"data", SAMPLES, size=0xFFFFFFFF), size=0xFFFFFFFF),
     (8000, 1, 8, SAMPLES)),
    ("absurd format size swallows the rest", riff(chunk(b"fmt ", fmt(1, 8000, 8)[8:], size=0x7FFFFFF0),
                                                  chunk(b"data", SAMPLES)), None),
    ("a later chunk replaces an earlier", riff(fmt(1, 8000, 8), chunk(b"data", b"xx"), fmt(2, 16000, 16),
                                               chunk(b"data", SAMPLES)), (16000, 2, 16, SAMPLES)),
    ("not WAVE", b"RIFF\x20\0\0\0AVI " + bytes(24), "text"),
]

BANNER = "KELVO 2 clone -- "


def sox_expectation(path):
    info = [subprocess.run(["soxi", flag, path], capture_output=True, text=True, check=True).stdout.strip()
            for flag in ("-r", "-c", "-b")]
    raw = subprocess.run(["sox", path, "-t", "raw", "-"], capture_output=True, check=True).stdout
    return int(info[0]), int(info[1]), int(info[2]), raw


def kelvo(exe, tmp, script, home):
    with open(os.path.join(tmp, "test.k"), "w") as f:
        f.write(script)
    env = dict(os.environ, HOME=home)
    p = subprocess.run([exe, "test.k"], cwd=tmp, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env,
                       timeout=120)
    out = p.stdout.decode("latin-1")
    return out[len(BANNER):].split("\n", 1)[1] if out.startswith(BANNER) else out


def make_home(tmp, name, pcm):
    home = os.path.join(tmp, name)
    os.mkdir(home)
    with open(os.path.join(home, ".asoundrc"), "w") as f:
        f.write("pcm.!default {\n" + pcm + "\n}\n")
    return home


def main():
    exe = os.path.abspath(sys.argv[1])
    problems = []
    cases = 0
    with tempfile.TemporaryDirectory() as tmp:
        expected = {}
        for name, args, seconds in SOX_FILES:
            path = os.path.join(tmp, name + ".wav")
            subprocess.run(["sox", "-n"] + args + [path, "synth", seconds, "sine", "440"], check=True)
            expected[name] = sox_expectation(path)
        for i, (name, data, want) in enumerate(CRAFTED):
            with open(os.path.join(tmp, f"crafted{i}.wav"), "wb") as f:
                f.write(data)
            expected[f"crafted{i}"] = want
        labels = {f"crafted{i}": c[0] for i, c in enumerate(CRAFTED)}

        # Every file through load: the format words, the playing time a sound
        # port gives it, and the sample bytes written out for comparison.
        # Sound goes to a card that does not exist: silence, no failure.
        script = ['show: func [name s] [',
                  '    either object? s [',
                  '        port: open sound://',
                  '        insert port s',
                  '        print [name s/type s/rate s/channels s/bits s/volume port/state]',
                  '        write/binary to-file rejoin [name ".raw"] s/data',
                  '        close port',
                  '    ] [print [name mold type? s]]',
                  ']']
        for name in expected:
            script.append(f'show "{name}" load %{name}.wav')
        out = kelvo(exe, tmp, "\n".join(script) + "\n", make_home(tmp, "no-card", "type hw\ncard 99"))
        lines = dict(line.split(" ", 1) for line in out.splitlines() if " " in line)
        for name, want in expected.items():
            cases += 1
            label = labels.get(name, name)
            got = lines.get(name)
            if want is None:
                ok = got == "none!"
            elif want == "text":
                ok = got == "block!"
            else:
                rate, channels, bits, raw = want
                ms = len(raw) * 1000 // (channels * rate * (bits // 8))
                ok = got == f"sound {rate} {channels} {bits} 0.5 {ms}"
                raw_path = os.path.join(tmp, name + ".raw")
                if ok and open(raw_path, "rb").read() != raw:
                    problems.append(f"{label}: sample bytes differ from sox's")
            if not ok:
                problems.append(f"{label}: got {got!r} for {want if not isinstance(want, tuple) else want[:3]}")
        if "Script error" in out or "ALSA" in out:
            problems.append(f"unexpected output: {out!r}")

        # Playing: what ALSA's file device receives is the sound's samples,
        # from a sound object and from WAV bytes inserted directly.
        for name, source in [("mono16", "load %mono16.wav"), ("stereo8", "read/binary %stereo8.wav")]:
            cases += 1
            played = os.path.join(tmp, name + ".played")
            home = make_home(tmp, "card-" + name, f'type file\nslave.pcm "null"\nfile "{played}"\nformat "raw"')
            want = expected[name][3]
            # The player runs on after insert returns; the script waits for
            # the device to have everything before it ends.
            out = kelvo(exe, tmp, f"""port: open sound://
print same? port insert port {source}
print port/state
n: 0
until [any [(size? %{name}.played) = {len(want)}  (n: n + 1) > 5000000]]
print none? close port
print none? port/state
""", home)
            rate, channels, bits, raw = expected[name]
            ms = len(raw) * 1000 // (channels * rate * (bits // 8))
            if out != f"true\n{ms}\ntrue\ntrue\n":
                problems.append(f"playing {name}: output {out!r}")
            if not os.path.exists(played) or open(played, "rb").read() != want:
                problems.append(f"playing {name}: the device did not receive the samples")

        cases += 1
        out = kelvo(exe, tmp, """port: open sound://
print mold reduce [port/scheme port/url port/state port/data]
print same? port insert port #{0102}
print mold port/state
insert port make object! [data: #{00000000} rate: 1 channels: 2 bits: 16]
print port/state
insert port make object! [data: #{00000000} rate: "fast"]
print port/state
print none? close port
print none? close port
""", make_home(tmp, "no-card-2", "type hw\ncard 99"))
        want = "[sound sound:// none none]\ntrue\nnone\n1000\n0\ntrue\ntrue\n"
        if out != want:
            problems.append(f"sound port fields: got {out!r}, expected {want!r}")

        # wait blocks for what is left of the playing time: all of a
        # one-second sound; nothing once the port was closed or another
        # port's sound replaced it (both of those sounds last 40 seconds).
        no_card = make_home(tmp, "no-card-3", "type hw\ncard 99")
        second = "make object! [data: head insert/dup copy #{} #{00} 16000 rate: 8000 channels: 1 bits: 16]"
        long = second.replace("rate: 8000", "rate: 200")
        for label, script, low, high in [
            ("waits for the playing time", f"p: open sound:// insert p {second} wait p", 0.9, 60),
            ("closed: no wait", f"p: open sound:// insert p {long} close p wait p", 0, 20),
            ("replaced: no wait", f"p: open sound:// q: open sound:// insert p {long} insert q {long} wait p",
             0, 20),
        ]:
            cases += 1
            start = time.monotonic()
            out = kelvo(exe, tmp, script + "\n", no_card)
            took = time.monotonic() - start
            if out or not low <= took < high:
                problems.append(f"{label}: took {took:.2f} s, output {out!r}")

    for p in problems:
        print("FAIL", p)
    print(f"{cases - len(problems)} passed, {len(problems)} failed")
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
