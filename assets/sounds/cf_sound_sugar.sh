# Sprinkle (preloaded).
sox -n -r 44100 -c 1 -b 16 "$1" synth 0.6 whitenoise highpass 4000 lowpass 10000 tremolo 25 80 fade q 0.01 0.6 0.3 norm -7.5
