# Timer ratchet clicks, 30 a second.
sox -n -r 44100 -c 1 -b 16 "$1" synth 0.95 square 15 gain -20 highpass 2500 lowpass 9000 fade q 0.005 0.95 0.02 norm -6
