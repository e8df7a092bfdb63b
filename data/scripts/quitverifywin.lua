-- The question asked when the window is closed: leave the game, or stay.
-- It looks as every question of the game does (scripts/yesno.lua); the
-- panel comes first, so the question's own buttons are drawn over it.
ReadFile( "scripts/menustyle.lua" )
DialogPanel()()
YesNo{ name = "YesNo", x = 0, y = 0, w = 1024, h = 768,
  yesbutt = DialogButton( "yes", 322, 439 ),
  nobutt = DialogButton( "no", 542, 439 ),
  LabelText( "quitverify_question", 292, 284, 440, 130, 22 ),
}()
