# Soft whoosh for scene changes.
sox -n -r 44100 -c 1 -b 16 "$1" synth 0.45 pinknoise bandpass 900 1q lowpass 6000 fade h 0.15 0.45 0.25 norm -6
