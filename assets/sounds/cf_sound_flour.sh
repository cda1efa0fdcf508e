# Soft powdery poof of a dry ingredient landing.
sox -n -r 44100 -c 1 -b 16 "$1" synth 0.45 pinknoise lowpass 1200 fade q 0.02 0.45 0.38 norm -8
