# Soft scrape, 4 strokes; chained every 0.5 s.
sox -n -r 44100 -c 1 -b 16 "$1" synth 0.5 pinknoise bandpass 2200 1.2q lowpass 8000 tremolo 8 50 fade q 0.005 0.5 0.005 norm -14
