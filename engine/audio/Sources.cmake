target_sources(engine PRIVATE audio/AudioEngine.cpp audio/RecordingBackend.cpp audio/SdlMixerBackend.cpp)
