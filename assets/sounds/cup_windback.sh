# Timer ratchet clicks, 30 a second; each click rings briefly in a narrow band, so the train is
# heard at the level of the other effects without sharp peaks.
sox -n -r 44100 -c 1 -b 16 "$1" synth 0.95 square 15 gain -20 bandpass 2400 8q lowpass 9000 fade q 0.005 0.95 0.02 norm -3
