# Swishing, 2 swirls a second; chained every 3 s, so whole cycles and 5 ms fades.
sox -n -r 44100 -c 1 -b 16 "$1" synth 3.0 pinknoise lowpass 1800 tremolo 2 60 fade q 0.005 3.0 0.005 norm -12
