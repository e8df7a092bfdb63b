-- A hit worth -20: a burst of 4 stars at the sight.
gBurst = 4
