# Soft wooden tick, the most frequent sound.
sox -n -r 44100 -c 1 -b 16 "$1" synth 0.09 pluck A5 lowpass 5000 fade q 0.002 0.09 0.06 norm -12.5
