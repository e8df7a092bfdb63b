-- A hit worth 50: a burst of 24 stars at the sight.
gBurst = 24
