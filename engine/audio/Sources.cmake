target_sources(${layer_target} PRIVATE audio/AudioEngine.cpp audio/RecordingBackend.cpp)
# The browser build plays through its host's Web Audio backend instead.
if(NOT EMSCRIPTEN)
  target_sources(${layer_target} PRIVATE audio/SdlMixerBackend.cpp)
endif()
