# Bright pop-up (preloaded).
sox -n -r 44100 -c 1 -b 16 "$1" synth 0.35 sine 600-1500 tremolo 20 40 fade q 0.003 0.35 0.2 norm -14
