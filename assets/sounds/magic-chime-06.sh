# Rising C-major bell arpeggio on arrival at the title.
sox -n -r 44100 -c 1 -b 16 "$1" synth 1.4 pluck C6 pluck E6 pluck G6 pluck C7 delay 0 0.09 0.18 0.27 remix - gain -6 lowpass 9000 reverb 30 fade q 0.003 1.4 0.7 norm -2
