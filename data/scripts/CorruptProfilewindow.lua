ReadFile( "scripts/menustyle.lua" )
SetWindowName( "CorruptProfile" )
-- The players' file was damaged: say so over the main menu, or over the name
-- entry when no player is left.
-- The players it cost are named where their names could be read; when the
-- copy saved beside it brought the players back, those whose records were
-- damaged (or, from a copy one save behind, the players it lacks).
local named = GetLostUserNames()
local notice
if IsPlayerListRestored() then
  if named ~= "" then
    notice = "restoredProfileLost"
  else
    named = GetRestoredUserNames()
    notice = named ~= "" and "restoredProfileNamed" or "restoredProfile"
  end
else
  notice = GetNumUsers() > 0 and "damagedProfile" or "corruptProfile"
  if named ~= "" then notice = notice .. "Lost" end
end
if named == "" then named = nil end
DialogPanel()()
Window{ x = 0, y = 0, w = 1024, h = 768,
  LabelText( notice, 262, 244, 500, 170, 22, nil, named ),
  Button{ name = "ok", x = 432, y = 439, w = 160, h = 44,
    graphics = { "menu/dbutton.png", "menu/dbutton_pressed.png", "menu/dbutton_hover.png" }, command = function()
      PopModal( "CorruptProfile" )
      -- Typing goes back to the name entry underneath, when it is there.
      if GetNumUsers() == 0 then SetFocus( "nameedit" ) end
    end,
    LabelText( "ok", 0, 0, 160, 44, 20 ) },
}()
