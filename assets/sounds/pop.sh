# Bubble pop (preloaded).
sox -n -r 44100 -c 1 -b 16 "$1" synth 0.15 sine 320-900 fade q 0.003 0.15 0.11 norm -15
