-- The look shared by the menus and dialogs: fonts, colours and the
-- descriptors of their buttons and texts. Screens and dialogs fill the whole
-- 1024 x 768 screen, so every position here is a screen position.
kMenuFont = "fonts/arialBold.mvec"
kMenuInk = "70,44,20,255"
kMenuInkHover = "150,70,10,255"

-- A game button of the 240 x 56 menu picture, its caption the string of its name.
function MenuButton( name, x, y )
  return name .. ";" .. x .. "," .. y .. ",240,56;" .. kMenuFont .. ";" .. kMenuInk .. ";" ..
    kMenuInkHover .. ";24;menu/button.png;menu/button_pressed.png;menu/button_hover.png"
end

-- The smaller 160 x 44 button of the dialogs.
function DialogButton( name, x, y )
  return name .. ";" .. x .. "," .. y .. ",160,44;" .. kMenuFont .. ";" .. kMenuInk .. ";" ..
    kMenuInkHover .. ";20;menu/dbutton.png;menu/dbutton_pressed.png;menu/dbutton_hover.png"
end

-- "font;size;x,y,w,h;r,g,b,a"
function TextDesc( size, x, y, w, h, colour )
  return kMenuFont .. ";" .. size .. ";" .. x .. "," .. y .. "," .. w .. "," .. h .. ";" .. ( colour or kMenuInk )
end

-- A text window showing the string of a label (text windows look labels up
-- in the string table; "#" before a text shows it as it is); argument fills
-- the string's "%1%".
function LabelText( label, x, y, w, h, size, colour, argument )
  local text = label or ""
  if argument ~= nil and text ~= "" then text = "#" .. GetString( text, argument ) end
  return Text{ x = x, y = y, w = w, h = h, label = text,
    flags = kHAlignCenter + kVAlignCenter, font = { kMenuFont, size or 22, colour or Color( 70, 44, 20 ) } }
end

kDimmer = "menu/shade.png;0,0,1024,768;0.25;0.55"

-- The shade of every dialog over what is under it, as dark as a menu that
-- darkens itself for its dialog (where that menu has, it is left out).
-- Made first, so that the whole dialog lies over it.
function DialogDimmer()
  return DialogShade{ x = 0, y = 0, w = 1024, h = 768, shadow = kDimmer }
end

-- The dialog panel, centred, over the dialog's shade and drawn before the
-- dialog window so that the dialog's buttons lie on it. 512 wide, it fits a
-- 512-wide surface.
function DialogPanel()
  return function()
    DialogDimmer()()
    Bitmap{ x = 256, y = 209, image = "menu/panel.png" }()
  end
end
