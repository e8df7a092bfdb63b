ReadFile( "scripts/menustyle.lua" )
SetWindowName( "ChoosePlayerWindow" )
kMaxPlayers = 8

-- Each of these opens exactly one dialog, which answers the player list.
local function ShowInfo( name )
  SetNameInfosToRun( name )
  DoModal( "scripts/infos.lua" )
end

function TestCreateUser()
  if GetNumUsers() >= kMaxPlayers then
    ShowInfo( "tooManyPlayers" )
    return
  end
  local name = DoModal( "scripts/addname.lua" )
  if name then
    CreateNewUser( name )
    FillUserDataList()
  end
end

function TestRenameUser()
  if GetNumUsers() == 0 then
    ShowInfo( "noPlayer" )
    return
  end
  local name = DoModal( "scripts/editname.lua" )
  if name then
    ChangeCurrentUserName( name )
    FillUserDataList()
  end
end

function TestDeleteUser()
  if GetNumUsers() == 0 then
    ShowInfo( "noPlayer" )
    return
  end
  DisplayDialog{ "scripts/yesno.lua", body = "deleteAsk", title = "", name = GetSelectedPlayerName() }
end

function FuncDeleteUser()
  DeleteUser( GetCurrentSelectedUser() )
  FillUserDataList()
end

-- A name in use: the name dialog stays open under the message.
function OkEditName( name, rename )
  ShowInfo( "nameInUse" )
end

DialogDimmer()()
Bitmap{ x = 162, y = 84, image = "menu/tallpanel.png" }()
ChoosePlayerWindow{
  name = "ChoosePlayerWindow", x = 0, y = 0, w = 1024, h = 768,
  maxNumUsers = kMaxPlayers,
  listFontName = kMenuFont, fontH = 26,
  listRect = "262,170,500,40", shiftDy = 46, shDx = 1, shDy = 1,
  listTextColor = "90,60,30,255", listActTextColor = "255,246,220,255", listActRectColor = "150,90,30,255",
  listTextColorSh = "255,255,255,90", listActTextColorSh = "60,30,10,160",
  butadd = DialogButton( "create", 202, 556 ),
  butrename = DialogButton( "rename", 432, 556 ),
  butdelete = DialogButton( "delete", 662, 556 ),
  butok = DialogButton( "ok", 432, 620 ),
  LabelText( "chooseTitle", 212, 104, 600, 50, 32 ),
}()
