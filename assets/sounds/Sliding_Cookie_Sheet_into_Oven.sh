# Metal slide, then a soft clunk at 0.5 s as the door shuts.
sox -n -r 44100 -c 1 -b 16 slide.wav synth 0.5 pinknoise bandpass 3000 2q lowpass 8000 fade h 0.15 0.5 0.1
sox -n -r 44100 -c 1 -b 16 clunk.wav synth 0.25 sine 140-70 fade q 0.002 0.25 0.22
sox slide.wav clunk.wav "$1" norm -10
