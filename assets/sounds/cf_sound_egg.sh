# Small crack (preloaded).
sox -n -r 44100 -c 1 -b 16 "$1" synth 0.06 whitenoise bandpass 3000 1q lowpass 9000 fade q 0.001 0.06 0.05 pad 0 0.29 norm -3
