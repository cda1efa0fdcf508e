# Low wooden rumble; chained every 5 s.
sox -n -r 44100 -c 1 -b 16 "$1" synth 5.0 brownnoise lowpass 500 highpass 50 tremolo 1 40 fade q 0.01 5.0 0.01 norm -12
