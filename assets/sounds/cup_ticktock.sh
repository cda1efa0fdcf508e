# Tick-tock, 4 a second, for the 6 s the needle runs back.
sox -n -r 44100 -c 1 -b 16 tick.wav synth 0.025 pluck 2200 fade q 0.001 0.025 0.02 pad 0 0.225
sox -n -r 44100 -c 1 -b 16 tock.wav synth 0.025 pluck 1700 fade q 0.001 0.025 0.02 pad 0 0.225
sox tick.wav tock.wav pair.wav
sox pair.wav "$1" repeat 11 lowpass 9000 norm -8
