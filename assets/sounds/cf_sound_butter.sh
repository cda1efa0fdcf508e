# Gentle squish of the tomato landing.
sox -n -r 44100 -c 1 -b 16 "$1" synth 0.4 sine 220-80 synth 0.4 brownnoise mix lowpass 1200 highpass 60 fade q 0.005 0.4 0.3 norm -11
