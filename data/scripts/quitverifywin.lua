-- The question asked when the window is closed: leave the game, or stay.
YesNo{ name = "YesNo", x = kCenter, y = kCenter, w = 440, h = 210,
  yesbutt = "yes;70,140,130,44;fonts/arialBold.mvec;1,0.95,0.8,1;1,1,1,1;22",
  nobutt = "no;240,140,130,44;fonts/arialBold.mvec;1,0.95,0.8,1;1,1,1,1;22",
  Text{ name = "question", x = 20, y = 30, w = 400, h = 90, label = "quitverify_question", flags = 5,
    font = { "fonts/arialBold.mvec", 26, { 1, 0.95, 0.8, 1 } } },
}()
