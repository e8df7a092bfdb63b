-- A hit worth 40: a burst of 21 stars at the sight.
gBurst = 21
