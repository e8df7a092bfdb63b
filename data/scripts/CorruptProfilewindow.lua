ReadFile( "scripts/menustyle.lua" )
SetWindowName( "CorruptProfile" )
-- The players' file was damaged: say so over the main menu, or over the name
-- entry when no player is left. The notice names the players by what became
-- of them (the program words it; a plain message shows the same words when
-- this dialog cannot).
local notice = GetPlayersNotice()
-- Three lists of long names take the panel down to its button, in a
-- smaller type.
local length = string.len( notice )
local size = length > 260 and 18 or length > 170 and 20 or 22
local shown = "#" .. notice  -- shown as it is, not looked up
DialogPanel()()
Window{ x = 0, y = 0, w = 1024, h = 768,
  LabelText( shown, 262, 222, 500, 264, size ),
  Button{ name = "ok", x = 432, y = 494, w = 160, h = 44,
    graphics = { "menu/dbutton.png", "menu/dbutton_pressed.png", "menu/dbutton_hover.png" }, command = function()
      PopModal( "CorruptProfile" )
      -- Typing goes back to the name entry underneath, when it is there.
      if GetNumUsers() == 0 then SetFocus( "nameedit" ) end
    end,
    LabelText( "ok", 0, 0, 160, 44, 20 ) },
}()
