# Cheerful arpeggio ending on a chord as the eating station opens; gently compressed so it sits with the other jingles.
sox -n -r 44100 -c 1 -b 16 "$1" synth 2.6 pluck C5 pluck E5 pluck G5 pluck C6 pluck E6 pluck G6 delay 0 0.14 0.28 0.42 0.62 0.62 remix - gain -6 lowpass 9000 reverb 40 compand 0.005,0.25 6:-40,-30,-20 -6 -90 0.05 fade q 0.005 2.6 1.2 norm -2
