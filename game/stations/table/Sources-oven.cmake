target_sources(game PRIVATE stations/table/CutLines.cpp stations/table/CutLines.h
                            stations/table/CutScene.cpp stations/table/CutScene.h
                            stations/table/AnBanh.cpp stations/table/AnBanh.h)
