ReadFile( "scripts/menustyle.lua" )
SetWindowName( "EditName" )
-- A new player's name; the dialog reads the child made last,
-- so the text field follows the title.
DialogPanel()()
AddName{
  name = "EditName", x = 0, y = 0, w = 1024, h = 768,
  okbutt = DialogButton( "ok", 322, 439 ),
  cancelbutt = DialogButton( "cancel", 542, 439 ),
  LabelText( "addTitle", 262, 244, 500, 60, 26 ),
  Bitmap{ x = 352, y = 334, image = "menu/field.png" },
  TextEdit{ name = "nameedit", x = 362, y = 346, w = 300, h = 38, length = 16, utf8 = true,
    font = { kMenuFont, 26, Color( 60, 36, 16 ) } },
}()
SetFocus( "nameedit" )
