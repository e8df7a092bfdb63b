-- The comics between two screens: the cut-scene chosen by the hand-over,
-- its music, and a button that skips the whole of it.
SetWindowName('ComicsSpl')
ComicsSpl{ name = 'ComicsSpl', x = 0, y = 0, w = 1024, h = 768,
  butskip = 'butskip;860,700,140,44;fonts/arialBold.mvec;255,240,210,255;255,255,255,255;20;comics/skip_normal;comics/skip_pressed;comics/skip_hover',
  music_level1 = 'audio/music/comics.ogg',
  music_level2 = 'audio/music/comics.ogg',
  music_harbour = 'audio/music/comics.ogg',
  ambient = '' }()
