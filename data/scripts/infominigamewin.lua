ReadFile( "scripts/menustyle.lua" )
-- The message after a won mini-game, on the dialog panel of every question
-- and over the shade of every dialog: the game's own label, and OK, after
-- which the game leaves for the next screen.
local label = "infogamewin_title"
if GetGameFinMsgId then label = GetGameFinMsgId() end
-- A game chosen on the map goes back to the map: OK says so.
local okLabel = "infogamewin_ok"
if GetNeedGoFromGame2Map and GetNeedGoFromGame2Map() then okLabel = "infominigamewin_tomap" end
DialogDimmer()()
Window{ name = "InfoMiniGameWin", x = 256, y = 209, w = 512, h = 350,
  Bitmap{ name = "back", x = 0, y = 0, w = 512, h = 350, image = "menu/panel.png", alpha = true },
  LabelText( "infogamewin_title", 6, 25, 500, 40, 30 ),
  LabelText( label, 36, 75, 440, 140, 22 ),
  Button{ name = "ok", x = 176, y = 230, w = 160, h = 44,
    graphics = { "menu/dbutton.png", "menu/dbutton_pressed.png", "menu/dbutton_hover.png", "menu/dbutton.png" },
    -- Enter and Escape are OK too: the message has nothing to cancel.
    default = true, cancel = true,
    LabelText( okLabel, 0, 0, 160, 44, 20 ),
    command = function() CloseWindow() end },
}()
