# Bright ding with ring-out: the bell.
sox -n -r 44100 -c 1 -b 16 "$1" synth 1.2 sine 1760 sine 2637 remix - gain -6 reverb 20 fade q 0.002 1.2 1.15 norm -8
