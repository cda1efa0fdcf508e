// The game's sound in the page: one Web Audio graph, the browser decoding the game's files (read
// from the program's file system) once each. Effects play on numbered channels like the desktop
// mixer's; the music loops on its decoded buffer, so the loop has no gap. Browsers let a page
// sound only after a touch: until then effects are dropped and the music waits to start.
"use strict";

window.crustarooAudio = (function () {
  const audio = {
    context: null,
    fs: null,
    buffers: new Map(),    // path -> AudioBuffer, or a Promise while it decodes, or null if it cannot
    channels: [],          // {source, gainNode, gain, token, loop, started}
    startOrder: 0,
    effectsHeld: false,
    music: null,           // {path, loop, source, startedAt, offset, held, token}
    opened: false,         // the program opened its audio: the graph is made once the page may (start)
    mayStart: false,       // the game's first frame is on screen
    preloads: [],          // files asked for before the graph was made
    musicGain: 1,          // the music's loudness, kept across tracks
    musicGainNode: null,   // every music source goes through it
  };
  // The game steps fades once a frame; each step glides there, so a step makes no click.
  const GLIDE = 0.012;
  let nextToken = 1;

  function unlocked() {
    return audio.context && audio.context.state === "running";
  }

  // The decoded buffer of a file, decoding it on first use; null while it decodes or when it cannot.
  function buffer(path, then) {
    const known = audio.buffers.get(path);
    if (known instanceof AudioBuffer) return known;
    if (known === null) return null;
    if (!known) {
      let bytes;
      try {
        bytes = audio.fs.readFile(path);
      } catch (error) {
        console.warn("audio: cannot read " + path);
        audio.buffers.set(path, null);
        return null;
      }
      // The heap's memory cannot be handed to the decoder: it gets a copy of its own.
      const copy = bytes.slice().buffer;
      const decoding = audio.context.decodeAudioData(copy).then(
        (decoded) => { audio.buffers.set(path, decoded); return decoded; },
        () => { console.warn("audio: cannot decode " + path); audio.buffers.set(path, null); return null; });
      audio.buffers.set(path, decoding);
    }
    if (then) audio.buffers.get(path).then((decoded) => { if (decoded) then(decoded); });
    return null;
  }

  function route(source, pan, gain, into) {
    const gainNode = audio.context.createGain();
    gainNode.gain.value = Math.max(0, Math.min(1, gain));
    let last = gainNode;
    source.connect(gainNode);
    if (pan && audio.context.createStereoPanner) {
      const panner = audio.context.createStereoPanner();
      panner.pan.value = Math.max(-1, Math.min(1, pan));
      gainNode.connect(panner);
      last = panner;
    }
    last.connect(into || audio.context.destination);
    return gainNode;
  }

  function glide(param, value) {
    const now = audio.context.currentTime;
    param.cancelScheduledValues(now);
    param.setTargetAtTime(Math.max(0, Math.min(1, value)), now, GLIDE / 3);
  }

  // The lowest free channel; when all are busy the oldest one-shot gives way (a loop only when
  // every channel loops), as on the desktop.
  function takeChannel() {
    for (let i = 0; i < audio.channels.length; ++i) if (!audio.channels[i].token) return i;
    let oldest = -1;
    for (let pass = 0; pass < 2 && oldest < 0; ++pass)
      for (let i = 0; i < audio.channels.length; ++i) {
        if (pass === 0 && audio.channels[i].loop) continue;
        if (oldest < 0 || audio.channels[i].started < audio.channels[oldest].started) oldest = i;
      }
    if (oldest >= 0) stopChannel(oldest);
    return oldest;
  }

  function stopChannel(channel) {
    const c = audio.channels[channel];
    if (!c) return;
    c.token = 0;
    if (c.source) { try { c.source.stop(); } catch (e) { /* not started */ } c.source.disconnect(); }
    c.source = null;
    c.gainNode = null;
  }

  function startMusic() {
    const m = audio.music;
    if (!m || m.held || m.source || !unlocked()) return;
    const token = m.token;
    const decoded = buffer(m.path, () => { if (audio.music && audio.music.token === token) startMusic(); });
    if (!decoded) return;
    const source = audio.context.createBufferSource();
    source.buffer = decoded;
    source.loop = m.loop;
    route(source, 0, 1, audio.musicGainNode);
    const offset = m.offset % decoded.duration;
    source.start(0, offset);
    m.source = source;
    m.startedAt = audio.context.currentTime - offset;
    source.onended = () => { if (audio.music === m && m.source === source && !m.loop) audio.music = null; };
  }

  return {
    open(channelCount, fs) {
      audio.fs = fs;
      audio.opened = true;
      audio.channels = Array.from({ length: channelCount },
        () => ({ source: null, gainNode: null, gain: 1, token: 0, loop: false, started: 0 }));
      this.start();
    },
    // Making the graph costs a tenth of a second, and nothing may sound before a touch anyway: it
    // waits for the game's first frame (the page calls this then), then decodes what was asked for.
    start(firstFrameDrawn) {
      if (firstFrameDrawn) audio.mayStart = true;
      if (audio.context || !audio.opened || !audio.mayStart) return;
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) { console.warn("audio: this browser has no Web Audio; playing silently"); return; }
      audio.context = new Context();
      audio.musicGainNode = audio.context.createGain();
      audio.musicGainNode.gain.value = audio.musicGain;
      audio.musicGainNode.connect(audio.context.destination);
      if (audio.effectsHeld) audio.context.suspend();
      for (const path of audio.preloads.splice(0)) buffer(path, null);
      if (audio.music) startMusic();
    },
    close() {
      if (audio.context) audio.context.close();
      audio.context = null;
      audio.musicGainNode = null;
    },
    // The page's first touch (and any touch after): the browser lets the page sound from now on.
    unlock() {
      if (!audio.context) this.start(true);
      if (!audio.context || audio.context.state === "running" || audio.effectsHeld) return;
      audio.context.resume().then(startMusic, () => {});
    },
    play(path, loop, pitch, pan, gain) {
      if (!audio.opened) return -1;
      const channel = takeChannel();
      if (channel < 0) return -1;
      const c = audio.channels[channel];
      const token = nextToken++;
      c.token = token;
      c.loop = loop;
      c.gain = gain;
      c.started = audio.startOrder++;
      if (!audio.context) {   // before the graph (and the first touch): taken, and not heard
        if (!loop) c.token = 0;
        return channel;
      }
      const asked = audio.context.currentTime;
      const start = (decoded) => {
        // Not heard before the first touch, nor late: a sound decoded after its moment passed is dropped.
        if (c.token !== token || !unlocked() || audio.context.currentTime - asked > 0.25) {
          if (c.token === token && !loop) c.token = 0;
          return;
        }
        const source = audio.context.createBufferSource();
        source.buffer = decoded;
        source.loop = loop;
        source.playbackRate.value = pitch > 0 ? pitch : 1;
        c.gainNode = route(source, pan, c.gain);
        source.onended = () => { if (c.token === token) { c.token = 0; c.source = null; c.gainNode = null; } };
        source.start();
        c.source = source;
      };
      const decoded = buffer(path, start);
      if (decoded) start(decoded);
      return channel;
    },
    stop: stopChannel,
    // A sound still decoding starts at the gain set last.
    setGain(channel, gain) {
      const c = audio.channels[channel];
      if (!c || !c.token) return;
      c.gain = gain;
      if (c.gainNode) glide(c.gainNode.gain, gain);
    },
    setMusicGain(gain) {
      audio.musicGain = gain;
      if (audio.musicGainNode) glide(audio.musicGainNode.gain, gain);
    },
    isPlaying(channel) {
      const c = audio.channels[channel];
      return !!(c && c.token);
    },
    stopAll() {
      for (let i = 0; i < audio.channels.length; ++i) stopChannel(i);
    },
    preload(path) {
      if (audio.context) buffer(path, null);
      else if (audio.opened) audio.preloads.push(path);
    },
    // The page hidden: everything holds where it is, and goes on from there when it shows again.
    holdEffects(held) {
      audio.effectsHeld = held;
      if (!audio.context) return;
      if (held) audio.context.suspend();
      else audio.context.resume().then(startMusic, () => {});
    },
    playMusic(path, loop) {
      this.stopMusic();
      if (!audio.opened) return;
      audio.music = { path, loop, source: null, startedAt: 0, offset: 0, held: false, token: nextToken++ };
      startMusic();
    },
    stopMusic() {
      const m = audio.music;
      audio.music = null;
      if (m && m.source) { try { m.source.stop(); } catch (e) { /* not started */ } m.source.disconnect(); }
    },
    holdMusic(held) {
      const m = audio.music;
      if (!m || m.held === held) return;
      m.held = held;
      if (held) {
        if (m.source) {
          m.offset = audio.context.currentTime - m.startedAt;
          m.source.onended = null;
          try { m.source.stop(); } catch (e) { /* not started */ }
          m.source.disconnect();
          m.source = null;
        }
      } else {
        startMusic();
      }
    },
    // Playing while it plays or waits for the first touch; not while held.
    isMusicPlaying() {
      return !!(audio.music && !audio.music.held);
    },
    // For tests: what the page's graph is doing.
    state() {
      return {
        context: audio.context ? audio.context.state : "none",
        decoded: Array.from(audio.buffers.values()).filter((b) => b instanceof AudioBuffer).length,
        playing: audio.channels.filter((c) => c.source).length,
        music: audio.music ? { path: audio.music.path, sounding: !!audio.music.source, held: audio.music.held } : null,
      };
    },
  };
})();
