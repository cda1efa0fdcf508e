# Thick pour that loops: 10 whole tremolo cycles in 2.5 s, and the last 0.5 s of a 3 s take
# crossfaded (equal power) into the start, so the end flows into the beginning.
sox -n -r 44100 -c 1 -b 32 long.wav synth 3.0 pinknoise bandpass 900 0.8q lowpass 6000 tremolo 4 30
sox long.wav head.wav trim 0 2.5 fade q 0.5 2.5 0
sox long.wav tail.wav trim 2.5 0.5 fade q 0 0.5 0.5 pad 0 2.0
sox -m -v 1 head.wav -v 1 tail.wav -b 16 "$1" norm -12
