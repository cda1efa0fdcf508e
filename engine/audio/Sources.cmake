target_sources(${layer_target} PRIVATE audio/AudioEngine.cpp audio/RecordingBackend.cpp audio/SdlMixerBackend.cpp)
