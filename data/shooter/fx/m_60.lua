-- A hit worth 60: a burst of 27 stars at the sight.
gBurst = 27
