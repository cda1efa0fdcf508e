# The pizza cutter's wheel rolling through one cut: a short crisp crunch with a quick flutter.
sox -n -r 44100 -c 1 -b 16 "$1" synth 0.35 pinknoise lowpass 2600 highpass 220 tremolo 40 70 fade h 0.03 0.35 0.12 norm -8
