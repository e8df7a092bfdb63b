-- "Play" reopens a mini-game left unfinished by its window name.
ReadFile( "scripts/mg06.lua" )
