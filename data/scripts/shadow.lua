-- The shadow transition between two screens: one window over the whole
-- screen, with the place of a location-change caption and its picture.
SetWindowName('sShadow')
Shadow{ name = 'shadow', x = 0, y = 0, w = 1024, h = 768,
  text = 'fonts/arialBold.mvec;40;112,470,800,60;255,236,200,255',
  textWithoutTexture = 'fonts/arialBold.mvec;40;112,354,800,60;255,236,200,255',
  texturePosX = '512', texturePosY = '330' }()
