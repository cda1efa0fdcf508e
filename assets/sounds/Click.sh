# Short tick (preloaded).
sox -n -r 44100 -c 1 -b 16 "$1" synth 0.05 pluck E6 fade q 0.001 0.05 0.04 norm -12.5
