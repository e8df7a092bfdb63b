-- A hit worth 10: a burst of 12 stars at the sight.
gBurst = 12
