# Munch-munch, short enough to repeat fast.
sox -n -r 44100 -c 1 -b 16 "$1" synth 0.38 pinknoise lowpass 3000 tremolo 10 90 fade q 0.005 0.38 0.12 norm -5
