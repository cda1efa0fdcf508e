# A picture kept: two soft bell notes going up (G6 then C7), short and warm.
sox -n -r 44100 -c 1 -b 16 "$1" synth 0.7 pluck G6 pluck C7 delay 0 0.12 remix - gain -6 lowpass 8000 reverb 20 fade q 0.003 0.7 0.4 norm -9
