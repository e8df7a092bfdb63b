-- "Play" reopens a mini-game left unfinished by its window name.
ReadFile( "scripts/mg09.lua" )
