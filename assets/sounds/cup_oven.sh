# Warm oven hum, 100 whole cycles; chained every second.
sox -n -r 44100 -c 1 -b 16 "$1" synth 1.0 sine 100 synth 1.0 brownnoise mix lowpass 400 fade q 0.005 1.0 0.005 norm -20
