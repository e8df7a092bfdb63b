-- A module that returns nothing is recorded as true.
mod_b_seen = true
