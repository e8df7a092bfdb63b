ReadFile( "scripts/menustyle.lua" )
SetWindowName( "FirstEnterName" )

-- The dialog accepted the name: it becomes the first player.
function OkEnterName( name )
  CreateNewUser( name )
  SetWelcomeName()
  PopModal( "FirstEnterName" )
end

DialogPanel()()
FirstEnterName{
  name = "FirstEnterName", x = 0, y = 0, w = 1024, h = 768,
  okbutt = DialogButton( "ok", 432, 439 ),
  LabelText( "enterName", 262, 244, 500, 60, 26 ),
  Bitmap{ x = 352, y = 334, image = "menu/field.png" },
  TextEdit{ name = "nameedit", x = 362, y = 346, w = 300, h = 38, length = 16, utf8 = true,
    font = { kMenuFont, 26, Color( 60, 36, 16 ) } },
}()
SetFocus( "nameedit" )
