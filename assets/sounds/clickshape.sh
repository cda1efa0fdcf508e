# Two-note tick (preloaded).
sox -n -r 44100 -c 1 -b 16 "$1" synth 0.12 pluck C6 pluck G6 delay 0 0.04 remix - fade q 0.002 0.12 0.08 norm -12.5
