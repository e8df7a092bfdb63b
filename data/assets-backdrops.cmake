# Grounds under the mini-games whose own pictures leave part of the field
# bare: every frame is painted whole, so nothing of a closed dialog stays.
qx_demo_asset(mg09/backdrop.jpg artgen @OUT@ 1024x768 scene --seed 44 --palette library)
qx_demo_asset(simon/backdrop.jpg artgen @OUT@ 1024x768 scene --seed 45 --palette night)
