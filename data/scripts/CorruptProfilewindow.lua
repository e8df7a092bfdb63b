ReadFile( "scripts/menustyle.lua" )
SetWindowName( "CorruptProfile" )
-- The players' file was damaged: say so over the main menu, or over the name
-- entry when no player is left. The players are named by what became of
-- them: taken from the copy saved beside the file as they were, taken from
-- it at an earlier save, or lost; when none is named, whether every player
-- was kept is said only where the file could show it.
local restored, older, lost = GetRestoredUserNames(), GetOlderUserNames(), GetLostUserNames()
local named = restored ~= "" or older ~= "" or lost ~= ""
local left = GetNumUsers() > 0
local notice
if not left and not named then
  notice = GetString( "corruptProfile" )
else
  notice = left and GetString( "playersDamaged" ) or GetString( "playersNoneKept" )
  if restored ~= "" then notice = notice .. " " .. GetString( "playersRestored", restored ) end
  if older ~= "" then notice = notice .. " " .. GetString( "playersOlder", older ) end
  if lost ~= "" then notice = notice .. " " .. GetString( "playersLost", lost ) end
  if left and not named then
    notice = notice .. " " .. ( ArePlayersAccountedFor() and GetString( "playersAllKept" ) or GetString( "playersReadKept" ) )
  end
  if not left then notice = notice .. " " .. GetString( "enterNameNow" ) end
end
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
