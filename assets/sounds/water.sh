# Pouring water, as long as the stream shows.
sox -n -r 44100 -c 1 -b 16 "$1" synth 4.0 pinknoise bandpass 1800 0.8q lowpass 8000 tremolo 6 30 fade q 0.1 4.0 0.4 norm -12
