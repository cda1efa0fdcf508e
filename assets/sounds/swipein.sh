# Short swish (preloaded).
sox -n -r 44100 -c 1 -b 16 "$1" synth 0.3 pinknoise bandpass 1500 1q lowpass 7000 fade h 0.08 0.3 0.2 norm -5
