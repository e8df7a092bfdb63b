ReadFile( "scripts/menustyle.lua" )
-- The message after a won location, on the dialog panel of every question
-- and over the shade of every dialog: its text, and OK ends the win so the
-- game moves on.
DialogDimmer()()
Window{ name = "InfoGameWin", x = 256, y = 209, w = 512, h = 350,
  Bitmap{ name = "back", x = 0, y = 0, w = 512, h = 350, image = "menu/panel.png", alpha = true },
  LabelText( "infogamewin_title", 6, 25, 500, 40, 30 ),
  LabelText( GetGameFinMsgId(), 36, 75, 440, 140, 22 ),
  Button{ name = "ok", x = 176, y = 230, w = 160, h = 44,
    graphics = { "menu/dbutton.png", "menu/dbutton_pressed.png", "menu/dbutton_hover.png", "menu/dbutton.png" },
    -- Enter and Escape are OK too: the message has nothing to cancel.
    default = true, cancel = true,
    LabelText( "infogamewin_ok", 0, 0, 160, 44, 22 ),
    command = function() SetGameVFFin(); CloseWindow() end },
}()
