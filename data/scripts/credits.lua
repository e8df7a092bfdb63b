ReadFile( "scripts/menustyle.lua" )
SetWindowName( "CreditsWindow" )

DialogDimmer()()
Bitmap{ x = 162, y = 84, image = "menu/tallpanel.png" }()
CreditsWindow{
  name = "CreditsWindow", x = 0, y = 0, w = 1024, h = 768,
  file = "credits.txt", textrect = "212,124,600,480",
  font = kMenuFont, fontsize = 22, columngap = 0, columnwidth = 300,
  time = 20000, intropause = 1500,
  fontcolor = FColor( 0.3, 0.2, 0.08, 1 ), headercolor = FColor( 0.62, 0.3, 0.05, 1 ),
  butok = DialogButton( "ok", 432, 620 ),
}()
