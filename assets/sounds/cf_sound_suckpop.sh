# Rising pop (preloaded).
sox -n -r 44100 -c 1 -b 16 "$1" synth 0.25 sine 150-1200 fade q 0.005 0.25 0.03 norm -17
