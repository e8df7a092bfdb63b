-- A hit worth 20: a burst of 15 stars at the sight.
gBurst = 15
