-- The question asked when the window is closed: leave the game, or stay.
-- The panel comes first, so the question's own buttons are drawn over it.
Bitmap{ name = "quitback", x = kCenter, y = kCenter, w = 440, h = 210, image = "ui/quitverify_back.png", alpha = true }()
YesNo{ name = "YesNo", x = kCenter, y = kCenter, w = 440, h = 210,
  yesbutt = "yes;70,140,130,44;fonts/arialBold.mvec;255,242,204,255;255,255,255,255;22;"
         .. "ui/quitverify_button;ui/quitverify_button_down;ui/quitverify_button_over",
  nobutt = "no;240,140,130,44;fonts/arialBold.mvec;255,242,204,255;255,255,255,255;22;"
        .. "ui/quitverify_button;ui/quitverify_button_down;ui/quitverify_button_over",
  Text{ name = "question", x = 20, y = 36, w = 400, h = 80, label = "quitverify_question",
    flags = 1, font = { "__DEFAULT", 26, { 0.35, 0.2, 0.05, 1 } } },
}()
