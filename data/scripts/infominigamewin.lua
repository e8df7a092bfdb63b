-- The message after a won mini-game: the game's own label, and OK, after
-- which the game leaves for the next screen.
local label = "infogamewin_title"
if GetGameFinMsgId then label = GetGameFinMsgId() end
-- A game chosen on the map goes back to the map: OK says so.
local okLabel, okSize = "infogamewin_ok", 24
if GetNeedGoFromGame2Map and GetNeedGoFromGame2Map() then okLabel, okSize = "infominigamewin_tomap", 18 end
Window{ name = "InfoMiniGameWin", x = 190, y = 160, w = 420, h = 260,
  Bitmap{ name = "back", x = 0, y = 0, w = 420, h = 260, image = "ui/infogamewin_back.png", alpha = true },
  Text{ name = "title", x = 20, y = 24, w = 380, h = 40, label = "infogamewin_title", flags = 1,
    font = { "__DEFAULT", 30, { 0.35, 0.2, 0.05, 1 } } },
  Text{ name = "msg", x = 30, y = 76, w = 360, h = 100, label = label, flags = 1,
    font = { "__DEFAULT", 20, { 0.2, 0.12, 0.05, 1 } } },
  Button{ name = "ok", x = 150, y = 190, w = 120, h = 48,
    graphics = { "ui/infogamewin_ok.png", "ui/infogamewin_ok_down.png", "ui/infogamewin_ok_over.png",
                 "ui/infogamewin_ok.png" },
    Text{ name = "label", x = 0, y = 8, w = 120, h = 32, label = okLabel, flags = 1,
      font = { "__DEFAULT", okSize, { 1, 0.95, 0.8, 1 } } },
    command = function() CloseWindow() end },
}()
