# The toppings: the station and its four chooser panels.
target_sources(game_scenes PRIVATE
  stations/toppings/ChooserRow.h
  stations/toppings/NumberedPicture.h
  stations/toppings/ToppingChooser.h
  stations/toppings/ChonHatLayer.h
  stations/toppings/ChonQueLayer.h
  stations/toppings/ChonRauLayer.h
  stations/toppings/ChonSushiLayer.h
  stations/toppings/VeBanhScene.cpp stations/toppings/VeBanhScene.h)
