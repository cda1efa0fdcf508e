# A topping puffs away: a short breath of soft noise, falling.
sox -n -r 44100 -c 1 -b 16 "$1" synth 0.18 pinknoise bandpass 900 1.2q lowpass 3000 fade q 0.01 0.18 0.14 norm -9
