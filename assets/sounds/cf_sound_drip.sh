# Round plop of olive oil.
sox -n -r 44100 -c 1 -b 16 "$1" synth 0.3 sine 1000-350 fade q 0.004 0.3 0.22 norm -15
