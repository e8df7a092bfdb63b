mod_a_loads = (mod_a_loads or 0) + 1
return {name = "a", required_as = _REQUIREDNAME, loads = mod_a_loads}
