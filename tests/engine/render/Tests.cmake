target_sources(engine_tests PRIVATE engine/render/SpriteDrawTest.cpp engine/render/PngTest.cpp
                                    engine/render/TexturePagesTest.cpp
                                    engine/render/RenderTextureTest.cpp engine/render/ClippingTest.cpp
                                    engine/render/DrawNodeTest.cpp engine/render/UnchangedFrameTest.cpp)
