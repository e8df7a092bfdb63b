-- A hit worth 30: a burst of 18 stars at the sight.
gBurst = 18
