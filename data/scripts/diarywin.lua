ReadFile( "scripts/menustyle.lua" )
-- The keeper's diary between two locations. The screen hand-over pops this
-- screen by this name.
SetWindowName( "DiaryWin" )

DiaryWin{
  name = "DiaryWin", x = 0, y = 0, w = 1024, h = 768,
  music = "audio/music/diary.ogg",
  -- The book's pictures and the pages' places, as data/assets-story.cmake paints them.
  imgBG = "diary/background.jpg;0,0,1024,768",
  imgOpenedPage = "diary/spread.png;0,0,1024,768",
  imgLeftPage = "diary/left.png;60,70,450,600",
  imgRightPage = "diary/right.png;514,70,450,600",
  buttmenu = DialogButton( "buttmenu", 60, 712 ),
  butclose = DialogButton( "butclose", 804, 712 ),
}()
