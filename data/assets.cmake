# The demo's generated assets, one qx_demo_asset call each.
