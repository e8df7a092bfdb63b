s = 'unfinished
