ReadFile( "scripts/menustyle.lua" )
SetWindowName( "YesNo" )
-- The question's labels come from the asking window's table; its "name"
-- (a player's, say) goes into the question.
local body = gDialogTable.body or ""
local title = gDialogTable.title or ""
local name = gDialogTable.name or ""

DialogPanel()()
YesNo{
  name = "YesNo", x = 0, y = 0, w = 1024, h = 768,
  yesbutt = DialogButton( "yes", 322, 439 ),
  nobutt = DialogButton( "no", 542, 439 ),
  LabelText( title, 262, 234, 500, 40, 26 ),
  -- Narrower than the panel, so that a long question wraps clear of its border.
  LabelText( body, 292, 284, 440, 130, 22, nil, name ),
}()
